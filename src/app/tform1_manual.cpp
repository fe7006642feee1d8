#include "app/field_text.h"
#include "app/tform1.h"
#include "control/apply_flag.h"
#include "control/manual_settings.h"
#include "control/output_power.h"
#include "entry/field_ranges.h"
#include "entry/frequency_units.h"

using namespace dds;

void TForm1::Button_man_setClick() {
    restartStatusPoll();
    StopSweep();

    const auto unit = entry::unitFromIndex(ComboBox_man_unit->currentIndex());
    validateField(Edit_man_freq, entry::manualFrequencyRange(unit));
    const std::int64_t frequency = control::manualFrequency(fieldText(Edit_man_freq), unit);

    const int controlMode = itemIndex(RadioGroup_control);
    Button_sweep_start->setEnabled(control::isSoftwareControl(controlMode));

    validateField(Edit_man_power, entry::ranges::power);

    senders_.SendControlMode(static_cast<std::uint8_t>(controlMode), control::ApplySetting);
    senders_.SendClockSource(static_cast<std::uint8_t>(itemIndex(RadioGroup_clk_src)),
                             control::ApplySetting);
    const std::int32_t power = control::powerMicrowatts(fieldText(Edit_man_power));
    senders_.SendCommand(protocol::CMD_OUTPUT, frequency, power);
}

void TForm1::RadioGroup_controlClick() {
    GroupBox_man_set->setVisible(control::isSoftwareControl(itemIndex(RadioGroup_control)));
}
