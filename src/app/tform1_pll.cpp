// SPDX-License-Identifier: MIT
#include "app/tform1.h"
#include "control/pll_page.h"

using namespace dds;

// Carries the PLL page's two list choices and its radio choice to and from control::PllInputs as
// item indexes; Set submits what control::pllSet makes of them.
control::PllInputs TForm1::pllInputs() const {
    return {ComboBox_mult->currentIndex(), ComboBox_pump_curr->currentIndex(),
            itemIndex(RadioGroup_PLL)};
}

void TForm1::showPll(const control::PllInputs &inputs) {
    ComboBox_mult->setCurrentIndex(inputs.multiplierItem);
    ComboBox_pump_curr->setCurrentIndex(inputs.pumpItem);
    setItemIndex(RadioGroup_PLL, inputs.sampleClockItem);
}

void TForm1::Button_PLL_setClick() {
    submitPage(control::pllSet(pllInputs()));
}
