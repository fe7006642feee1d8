#include "app/tform1.h"
#include "control/apply_flag.h"
#include "control/pll_settings.h"

using namespace dds;

void TForm1::Button_PLL_setClick() {
    const auto pll =
        control::pllSettings(ComboBox_mult->currentIndex(), ComboBox_pump_curr->currentIndex());
    senders_.SendPllConfig(pll.pumpIndex, pll.multiplier, control::ApplySetting);
    senders_.SendSampleClock(static_cast<std::uint8_t>(itemIndex(RadioGroup_PLL)),
                             control::ApplySetting);
}
