#include "app/field_text.h"
#include "app/tform1.h"
#include "control/presets.h"
#include "entry/field_ranges.h"

#include <array>
#include <utility>

using namespace dds;

void TForm1::Button_presets_setClick() {
    restartStatusPoll();
    StopSweep();

    const std::array<std::pair<QLineEdit *, QLineEdit *>, protocol::PresetCount> presets = {{
        {Edit_presets_1_freq, Edit_presets_1_power},
        {Edit_presets_2_freq, Edit_presets_2_power},
        {Edit_presets_3_freq, Edit_presets_3_power},
        {Edit_presets_4_freq, Edit_presets_4_power},
    }};
    for (int n = 1; n <= protocol::PresetCount; ++n) {
        const auto [freq, power] = presets[n - 1];
        validateField(freq, entry::ranges::presetFreq);
        validateField(power, entry::ranges::power);
        const auto command = control::presetCommand(n, fieldText(freq), fieldText(power));
        senders_.SendCommand(command.code, command.frequency, command.power);
    }
}
