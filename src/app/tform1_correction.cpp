#include "app/field_text.h"
#include "app/tform1.h"
#include "control/apply_flag.h"
#include "control/correction_table.h"
#include "entry/field_ranges.h"

#include <array>

using namespace dds;

void TForm1::Button_corr_setClick() {
    restartStatusPoll();
    StopSweep();

    const std::array<QLineEdit *, control::CorrectionFieldCount> fields = {
        Edit_corr_010, Edit_corr_020, Edit_corr_030, Edit_corr_040, Edit_corr_050, Edit_corr_060,
        Edit_corr_070, Edit_corr_080, Edit_corr_090, Edit_corr_100, Edit_corr_110, Edit_corr_120,
    };
    for (QLineEdit *field : fields)
        validateField(field, entry::ranges::correction);

    control::CorrectionTexts texts;
    for (std::size_t i = 0; i < fields.size(); ++i)
        texts[i] = fieldText(fields[i]);

    // Every value is read before the first point goes out: a value that is not a whole
    // number must not leave the generator with half a new table.
    const auto values = control::correctionValues(texts);
    for (int point = 0; point < protocol::CorrectionPointCount; ++point)
        senders_.SendCommand(control::correctionCode(point), control::CorrectionFrequency,
                             values[point]);
    senders_.SendCorrectionState(control::correctionState(CheckBox_corr->isChecked()),
                                 control::ApplySetting);
}
