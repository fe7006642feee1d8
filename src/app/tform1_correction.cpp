// SPDX-License-Identifier: MIT
#include "app/field_text.h"
#include "app/tform1.h"
#include "control/correction_page.h"

#include <QCheckBox>

using namespace dds;

// Carries the power correction page from its fields to control::correctionSet and back. Both
// directions walk correctionFields(), so index i is the same field in each. The fields are written
// back before submitPage gets the result.
control::CorrectionInputs TForm1::correctionInputs() {
    control::CorrectionInputs inputs;
    const auto fields = correctionFields();
    for (std::size_t i = 0; i < fields.size(); ++i)
        inputs.values[i] = fieldText(fields[i]);
    inputs.correctionOn = CheckBox_corr->isChecked();
    return inputs;
}

void TForm1::Button_corr_setClick() {
    const auto fields = correctionFields();
    const auto result = control::correctionSet(correctionInputs());
    for (std::size_t i = 0; i < fields.size(); ++i)
        writeBack(fields[i], result.values[i]);
    submitPage(result);
}
