// SPDX-License-Identifier: MIT
#include "app/tform1.h"
#include "control/pll_page.h"

using namespace dds;

// Sends the PLL page: the selected item indexes go through control::pllSet, and its result goes to
// submitPage.
void TForm1::Button_PLL_setClick() {
    control::PllInputs inputs;
    inputs.multiplierItem = ComboBox_mult->currentIndex();
    inputs.pumpItem = ComboBox_pump_curr->currentIndex();
    inputs.sampleClockItem = itemIndex(RadioGroup_PLL);
    submitPage(control::pllSet(inputs));
}
