// SPDX-License-Identifier: MIT
#include "control/presets_page.h"
#include "scpi/dispatcher.h"
#include "scpi/page_words.h"

#include <array>
#include <string>

namespace dds::scpi {

namespace {

// PRESet<n>: -114 for a preset the page does not have.
bool presetSuffixOk(Call &call) {
    // Handlers call this before they subtract 1 from the suffix; a suffix of 0 would otherwise
    // index before the first preset.
    if (call.suffix >= 1 && call.suffix <= protocol::PresetCount)
        return true;
    call.client.raise({error::HeaderSuffixOutOfRange, "presets 1 to 4"});
    return false;
}

// A preset's frequency and power from the parameters at `index` and after.
std::optional<control::PresetTexts> presetAt(Arguments &args, std::size_t index) {
    auto frequency = args.decimal(index, MegahertzField);
    // Skipped when the frequency failed, so one bad pair raises one error. A power in hand implies
    // a frequency, which makes the single test below enough.
    auto power = frequency ? args.decimal(index + 1, DbmField) : std::nullopt;
    if (!power)
        return std::nullopt;
    return control::PresetTexts{std::move(*frequency), std::move(*power)};
}

// Stored megahertz become hertz, so 10.5 reads as 10500000. The power keeps its unit and only gets
// a '.' as separator.
std::string presetText(const control::PresetTexts &preset) {
    return inUnit(preset.frequency, MegahertzToHertz) + "," + inUnit(preset.power, 0);
}

void setPreset(Call &call) {
    // The suffix is judged before the parameter count, so a wrong preset number is what the client
    // hears of first.
    if (!presetSuffixOk(call) || !call.args.expect(2))
        return;
    auto preset = presetAt(call.args, 0);
    if (!preset)
        return;
    // Copied so that the other presets are sent again as they stand.
    control::PresetsInputs inputs = call.server.pages().presets;
    inputs.presets[static_cast<std::size_t>(call.suffix - 1)] = std::move(*preset);
    call.server.presets(inputs, call.client);
}

std::optional<std::string> preset(Call &call) {
    if (!presetSuffixOk(call))
        return std::nullopt;
    return presetText(
        call.server.pages().presets.presets[static_cast<std::size_t>(call.suffix - 1)]);
}

// All four presets at once.
void setData(Call &call) {
    if (!call.args.expect(2 * protocol::PresetCount))
        return;
    // Begins empty because every entry is filled below before the Set; a pair that fails drops the
    // whole set.
    control::PresetsInputs inputs;
    for (std::size_t i = 0; i < inputs.presets.size(); ++i) {
        // Preset i starts at parameter 2i, so the third pair is parameters 4 and 5.
        auto preset = presetAt(call.args, 2 * i);
        if (!preset)
            return;
        inputs.presets[i] = std::move(*preset);
    }
    call.server.presets(inputs, call.client);
}

// Joins the pairs in preset order, which is the order setData reads them in.
std::optional<std::string> data(Call &call) {
    std::string text;
    for (const auto &preset : call.server.pages().presets.presets)
        text += (text.empty() ? "" : ",") + presetText(preset);
    return text;
}

// The '#' row takes the numbered form and its handlers check the suffix; the DATA row covers all
// presets and ignores it.
constexpr std::array Rows{
    CommandRow{"[SOURce:]PRESet#", setPreset, preset},
    CommandRow{"[SOURce:]PRESet:DATA", setData, data},
};

} // namespace

std::span<const CommandRow> presetsCommands() {
    return Rows;
}

} // namespace dds::scpi
