// SPDX-License-Identifier: MIT
#include "app/field_text.h"
#include "app/tform1.h"
#include "control/correction_page.h"

#include <QCheckBox>

using namespace dds;

// Carries the power correction page's values between its fields, the page logic and opened tables.
// The order given here is the one the other methods rely on: index i means the same field in
// inputs, tables and results, so 0 is Edit_corr_010 and 11 is Edit_corr_120.
std::array<QLineEdit *, control::CorrectionFieldCount> TForm1::correctionFields() {
    return {
        Edit_corr_010, Edit_corr_020, Edit_corr_030, Edit_corr_040, Edit_corr_050, Edit_corr_060,
        Edit_corr_070, Edit_corr_080, Edit_corr_090, Edit_corr_100, Edit_corr_110, Edit_corr_120,
    };
}

control::CorrectionInputs TForm1::correctionInputs() {
    control::CorrectionInputs inputs;
    const auto fields = correctionFields();
    for (std::size_t i = 0; i < fields.size(); ++i)
        inputs.values[i] = fieldText(fields[i]);
    inputs.correctionOn = CheckBox_corr->isChecked();
    return inputs;
}

void TForm1::showCorrectionTable(const CorrectionTable &values) {
    const auto fields = correctionFields();
    for (std::size_t i = 0; i < fields.size(); ++i)
        showText(fields[i], values[i]);
}

void TForm1::showCorrection(const control::CorrectionInputs &inputs) {
    showCorrectionTable(inputs.values);
    CheckBox_corr->setChecked(inputs.correctionOn);
}

void TForm1::Button_corr_setClick() {
    const auto fields = correctionFields();
    const auto result = control::correctionSet(correctionInputs());
    // The texts go back to the fields before submitPage(), which throws when the result holds an
    // error.
    for (std::size_t i = 0; i < fields.size(); ++i)
        writeBack(fields[i], result.values[i]);
    submitPage(result);
}
