// SPDX-License-Identifier: MIT
#include "app/field_text.h"
#include "app/tform1.h"
#include "control/correction_page.h"

#include <QCheckBox>

#include <array>

using namespace dds;

void TForm1::Button_corr_setClick() {

    const std::array<QLineEdit *, control::CorrectionFieldCount> fields = {
        Edit_corr_010, Edit_corr_020, Edit_corr_030, Edit_corr_040, Edit_corr_050, Edit_corr_060,
        Edit_corr_070, Edit_corr_080, Edit_corr_090, Edit_corr_100, Edit_corr_110, Edit_corr_120,
    };
    control::CorrectionInputs inputs;
    for (std::size_t i = 0; i < fields.size(); ++i)
        inputs.values[i] = fieldText(fields[i]);
    inputs.correctionOn = CheckBox_corr->isChecked();
    const auto result = control::correctionSet(inputs);

    for (std::size_t i = 0; i < fields.size(); ++i)
        writeBack(fields[i], result.values[i]);
    submitPage(result);
}
