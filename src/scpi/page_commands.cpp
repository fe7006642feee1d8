// SPDX-License-Identifier: MIT
#include "control/correction_page.h"
#include "control/manual_page.h"
#include "control/pll_page.h"
#include "control/presets_page.h"
#include "control/sweep_page.h"
#include "entry/field_ranges.h"
#include "entry/number_text.h"
#include "protocol/report_codec.h"
#include "scpi/dispatcher.h"
#include "scpi/response_text.h"

#include <array>
#include <string>

namespace dds::scpi {

namespace {

constexpr std::string_view UnitNames[] = {"Hz", "kHz", "MHz"};
constexpr int SampleClockMegahertz[] = {400, 320};
constexpr int MinMultiplier = 4;
constexpr int MaxMultiplier = 20;
// MHz to Hz, ms to s: the units queries answer in.
constexpr int MegahertzToHertz = 6;
constexpr int MillisecondsToSeconds = -3;

char separator() {
    return entry::currentDecimalSeparator();
}

// The value of a field in another unit, with '.': for queries and error details.
std::string inUnit(std::string_view fieldText, int shift) {
    return shiftedText(fieldText, shift, separator());
}

std::string outOfRange(std::string_view what, std::string_view fieldText,
                       const entry::FieldRange &range, std::string_view unit) {
    return std::string(what) + " " + inUnit(fieldText, 0) + " " + std::string(unit) + " not in " +
           boundText(range.min) + " to " + boundText(range.max) + " " + std::string(unit);
}

} // namespace

void Dispatcher::manual(control::ManualInputs inputs, ManualGiven changed, ClientStatus &client) {
    if (!requireGenerator(client))
        return;
    const ManualGiven given = pages_.manualGiven | changed;
    std::optional<protocol::StatusReading> status;
    if (!given.all()) {
        status = reading(client);
        if (!status)
            return;
    }
    // What no client has given goes out as reported: the items here, the frequency and the
    // power into the output setting below, exactly as the generator holds them.
    control::ManualInputs page = inputs;
    if (!given.frequency) {
        page.frequency = control::ManualInputs{}.frequency;
        page.unitItem = control::ManualInputs{}.unitItem;
    }
    if (!given.power)
        page.power = control::ManualInputs{}.power;
    if (!given.clockSource)
        page.clockSourceItem = status->externalClock ? 1 : 0;
    if (!given.control)
        page.controlItem =
            status->frontPanelControl ? FrontPanelControlItem : control::SoftwareControl;

    control::ManualResult result = control::manualSet(page);
    const auto unit = entry::unitFromIndex(page.unitItem);
    if (result.frequency.replaced) {
        client.raise({error::DataOutOfRange,
                      outOfRange("frequency", page.frequency, entry::manualFrequencyRange(unit),
                                 UnitNames[static_cast<int>(unit)])});
        return;
    }
    if (result.power.replaced) {
        client.raise(
            {error::DataOutOfRange, outOfRange("power", page.power, entry::ranges::power, "dBm")});
        return;
    }
    if (result.error) {
        client.raise({error::IllegalParameterValue, *result.error});
        return;
    }
    protocol::OutputReport &output = result.reports.back();
    if (!given.frequency)
        protocol::writeLittleEndian(output, protocol::layout::OutputFrequencyOffset,
                                    protocol::layout::FrequencyBytes, status->frequencyMillihertz);
    if (!given.power)
        protocol::writeLittleEndian(output, protocol::layout::OutputPowerOffset,
                                    protocol::layout::PowerBytes, status->powerMicrowatts);

    pages_.manual = std::move(inputs);
    pages_.manualGiven = given;
    pages_.sweepStartEnabled = result.sweepStartEnabled.value_or(true);
    submit(Page::Manual, result.reports);
}

void Dispatcher::presets(const control::PresetsInputs &inputs, ClientStatus &client) {
    if (!requireGenerator(client))
        return;
    const control::PresetsResult result = control::presetsSet(inputs);
    for (std::size_t i = 0; i < inputs.presets.size(); ++i) {
        const std::string what = "preset " + std::to_string(i + 1);
        if (result.presets[i].frequency.replaced) {
            client.raise(
                {error::DataOutOfRange, outOfRange(what + " frequency", inputs.presets[i].frequency,
                                                   entry::ranges::presetFreq, "MHz")});
            return;
        }
        if (result.presets[i].power.replaced) {
            client.raise(
                {error::DataOutOfRange, outOfRange(what + " power", inputs.presets[i].power,
                                                   entry::ranges::power, "dBm")});
            return;
        }
    }
    if (result.error) {
        client.raise({error::IllegalParameterValue, *result.error});
        return;
    }
    pages_.presets = inputs;
    submit(Page::Presets, result.reports);
}

void Dispatcher::correction(const control::CorrectionInputs &inputs, ClientStatus &client) {
    if (!requireGenerator(client))
        return;
    const control::CorrectionResult result = control::correctionSet(inputs);
    for (std::size_t i = 0; i < inputs.values.size(); ++i) {
        if (result.values[i].replaced) {
            client.raise({error::DataOutOfRange,
                          outOfRange("correction at " + std::to_string((i + 1) * 10) + " MHz",
                                     inputs.values[i], entry::ranges::correction, "uW")});
            return;
        }
    }
    if (result.error) {
        client.raise({error::IllegalParameterValue, *result.error});
        return;
    }
    pages_.correction = inputs;
    submit(Page::Correction, result.reports);
}

void Dispatcher::pll(const control::PllInputs &inputs, ClientStatus &client) {
    if (!requireGenerator(client))
        return;
    const control::PageResult result = control::pllSet(inputs);
    pages_.pll = inputs;
    submit(Page::Pll, result.reports);
}

void Dispatcher::sweepSetting(control::SweepInputs inputs, ClientStatus &client) {
    // The window's sweep fields cannot be edited while it runs.
    if (instrument_.sweepRunning()) {
        client.raise({error::SettingsConflict, "sweep running"});
        return;
    }
    const control::SweepStartResult result = control::sweepStart(inputs);
    const control::SweepFields &f = result.fields;
    if (f.time.replaced)
        client.raise({error::DataOutOfRange,
                      outOfRange("dwell", inputs.time, entry::ranges::sweepTime, "ms")});
    else if (f.power.replaced)
        client.raise({error::DataOutOfRange,
                      outOfRange("power", inputs.power, entry::ranges::power, "dBm")});
    else if (f.start.replaced)
        client.raise({error::DataOutOfRange,
                      outOfRange("start", inputs.start, entry::ranges::sweepStart, "MHz")});
    else if (f.step.replaced)
        client.raise({error::DataOutOfRange,
                      outOfRange("step", inputs.step, entry::ranges::sweepStep, "MHz")});
    else if (f.stop.replaced)
        client.raise({error::DataOutOfRange,
                      outOfRange("stop", inputs.stop, entry::ranges::sweepStop, "MHz")});
    else if (result.error)
        client.raise({error::IllegalParameterValue, *result.error});
    else
        pages_.sweep = std::move(inputs);
}

void Dispatcher::startSweep(ClientStatus &client) {
    if (!requireGenerator(client))
        return;
    if (!pages_.sweepStartEnabled) {
        client.raise({error::SettingsConflict, "front-panel control"});
        return;
    }
    if (instrument_.startSweep(pages_.sweep))
        ++submissions_; // its start point
    else
        client.raise({error::SettingsConflict, "the sweep cannot start now"});
}

std::optional<std::string> Dispatcher::pageQuery(const CommandMatch &match, ClientStatus &client) {
    const PageSettings &p = pages_;
    switch (match.command) {
    case Command::Frequency:
        if (const auto status = reading(client))
            return hertzText(status->frequencyMillihertz);
        return std::nullopt;
    case Command::Power:
        if (const auto status = reading(client))
            return dbmText(status->powerMicrowatts);
        return std::nullopt;
    case Command::ClockSource:
        if (const auto status = reading(client))
            return status->externalClock ? "EXT" : "INT";
        return std::nullopt;
    case Command::CorrectionState:
        if (const auto status = reading(client))
            return flagText(status->correctionActive);
        return std::nullopt;
    case Command::CorrectionData: {
        std::string text;
        for (const std::string &value : p.correction.values)
            text += (text.empty() ? "" : ",") + inUnit(value, 0);
        return text;
    }
    case Command::Preset: {
        if (match.suffix < 1 || match.suffix > protocol::PresetCount) {
            client.raise({error::HeaderSuffixOutOfRange, "presets 1 to 4"});
            return std::nullopt;
        }
        const auto &preset = p.presets.presets[static_cast<std::size_t>(match.suffix - 1)];
        return inUnit(preset.frequency, MegahertzToHertz) + "," + inUnit(preset.power, 0);
    }
    case Command::PresetData: {
        std::string text;
        for (const auto &preset : p.presets.presets)
            text += (text.empty() ? "" : ",") + inUnit(preset.frequency, MegahertzToHertz) + "," +
                    inUnit(preset.power, 0);
        return text;
    }
    case Command::PllMultiplier:
        if (p.pll.multiplierItem <= 0)
            return "OFF";
        return std::to_string(p.pll.multiplierItem + control::MultiplierItemOffset);
    case Command::PllPump:
        return std::to_string(PumpMicroamps[p.pll.pumpItem & 3]);
    case Command::PllSampleClock:
        return std::to_string(SampleClockMegahertz[p.pll.sampleClockItem == 1 ? 1 : 0]) + "000000";
    case Command::SweepStart:
        return inUnit(p.sweep.start, MegahertzToHertz);
    case Command::SweepStop:
        return inUnit(p.sweep.stop, MegahertzToHertz);
    case Command::SweepStep:
        return inUnit(p.sweep.step, MegahertzToHertz);
    case Command::SweepDwell:
        return inUnit(p.sweep.time, MillisecondsToSeconds);
    case Command::SweepPower:
        return inUnit(p.sweep.power, 0);
    case Command::SweepState:
        return flagText(instrument_.sweepRunning());
    default:
        return std::nullopt;
    }
}

std::optional<std::string> Dispatcher::runPageCommand(const CommandMatch &match, bool query,
                                                      Arguments &args, ClientStatus &client) {
    if (query)
        return args.expect(0) ? pageQuery(match, client) : std::nullopt;

    const PageSettings &p = pages_;
    switch (match.command) {
    case Command::Frequency:
        if (!args.expect(1))
            break;
        if (auto frequency = args.manualFrequency(0)) {
            control::ManualInputs inputs = p.manual;
            inputs.frequency = std::move(frequency->text);
            inputs.unitItem = frequency->unitItem;
            manual(std::move(inputs), {.frequency = true}, client);
        }
        break;
    case Command::Power:
        if (!args.expect(1))
            break;
        if (auto power = args.decimal(0, DbmField)) {
            control::ManualInputs inputs = p.manual;
            inputs.power = std::move(*power);
            manual(std::move(inputs), {.power = true}, client);
        }
        break;
    case Command::ClockSource:
        if (!args.expect(1))
            break;
        if (const auto source = args.choice(0, {"INTernal", "EXTernal"})) {
            control::ManualInputs inputs = p.manual;
            inputs.clockSourceItem = *source;
            manual(std::move(inputs), {.clockSource = true}, client);
        }
        break;
    case Command::CorrectionState:
        if (!args.expect(1))
            break;
        if (const auto on = args.boolean(0)) {
            control::CorrectionInputs inputs = p.correction;
            inputs.correctionOn = *on;
            correction(inputs, client);
        }
        break;
    case Command::CorrectionData: {
        if (!args.expect(control::CorrectionFieldCount))
            break;
        control::CorrectionInputs inputs = p.correction;
        for (std::size_t i = 0; i < inputs.values.size(); ++i) {
            auto value = args.decimal(i, MicrowattField);
            if (!value)
                return std::nullopt;
            inputs.values[i] = std::move(*value);
        }
        correction(inputs, client);
        break;
    }
    case Command::Preset: {
        if (match.suffix < 1 || match.suffix > protocol::PresetCount) {
            client.raise({error::HeaderSuffixOutOfRange, "presets 1 to 4"});
            break;
        }
        if (!args.expect(2))
            break;
        auto frequency = args.decimal(0, MegahertzField);
        auto power = frequency ? args.decimal(1, DbmField) : std::nullopt;
        if (!power)
            break;
        control::PresetsInputs inputs = p.presets;
        inputs.presets[static_cast<std::size_t>(match.suffix - 1)] = {std::move(*frequency),
                                                                      std::move(*power)};
        presets(inputs, client);
        break;
    }
    case Command::PresetData: {
        if (!args.expect(2 * protocol::PresetCount))
            break;
        control::PresetsInputs inputs;
        for (std::size_t i = 0; i < inputs.presets.size(); ++i) {
            auto frequency = args.decimal(2 * i, MegahertzField);
            auto power = frequency ? args.decimal(2 * i + 1, DbmField) : std::nullopt;
            if (!power)
                return std::nullopt;
            inputs.presets[i] = {std::move(*frequency), std::move(*power)};
        }
        presets(inputs, client);
        break;
    }
    case Command::PllMultiplier: {
        if (!args.expect(1))
            break;
        control::PllInputs inputs = p.pll;
        if (args.isChoice(0, "OFF")) {
            inputs.multiplierItem = 0;
        } else if (const auto factor = args.whole(0, NoUnit)) {
            if (*factor < MinMultiplier || *factor > MaxMultiplier) {
                client.raise(
                    {error::DataOutOfRange, std::to_string(*factor) + " not in 4 to 20 or OFF"});
                break;
            }
            inputs.multiplierItem = static_cast<int>(*factor) - control::MultiplierItemOffset;
        } else {
            break;
        }
        pll(inputs, client);
        break;
    }
    case Command::PllPump: {
        if (!args.expect(1))
            break;
        const auto microamps = args.whole(0, MicroampField);
        if (!microamps)
            break;
        control::PllInputs inputs = p.pll;
        inputs.pumpItem = -1;
        for (int i = 0; i < control::PumpItemCount; ++i)
            if (PumpMicroamps[i] == *microamps)
                inputs.pumpItem = i;
        if (inputs.pumpItem < 0) {
            client.raise({error::IllegalParameterValue,
                          std::to_string(*microamps) + " uA: 75, 100, 125 or 150 uA"});
            break;
        }
        pll(inputs, client);
        break;
    }
    case Command::PllSampleClock: {
        if (!args.expect(1))
            break;
        const auto megahertz = args.whole(0, MegahertzField);
        if (!megahertz)
            break;
        control::PllInputs inputs = p.pll;
        inputs.sampleClockItem = -1;
        for (int i = 0; i < 2; ++i)
            if (SampleClockMegahertz[i] == *megahertz)
                inputs.sampleClockItem = i;
        if (inputs.sampleClockItem < 0) {
            client.raise({error::IllegalParameterValue,
                          std::to_string(*megahertz) + " MHz: 400 or 320 MHz"});
            break;
        }
        pll(inputs, client);
        break;
    }
    case Command::SweepStart:
    case Command::SweepStop:
    case Command::SweepStep:
    case Command::SweepDwell:
    case Command::SweepPower: {
        if (!args.expect(1))
            break;
        control::SweepInputs inputs = p.sweep;
        const Command c = match.command;
        std::string &field = c == Command::SweepStart   ? inputs.start
                             : c == Command::SweepStop  ? inputs.stop
                             : c == Command::SweepStep  ? inputs.step
                             : c == Command::SweepDwell ? inputs.time
                                                        : inputs.power;
        const auto units = c == Command::SweepDwell ? std::span<const UnitSuffix>(MillisecondField)
                           : c == Command::SweepPower ? std::span<const UnitSuffix>(DbmField)
                                                      : std::span<const UnitSuffix>(MegahertzField);
        auto value = args.decimal(0, units);
        if (!value)
            break;
        field = std::move(*value);
        sweepSetting(std::move(inputs), client);
        break;
    }
    case Command::SweepState:
        if (!args.expect(1))
            break;
        if (const auto on = args.boolean(0)) {
            if (*on)
                startSweep(client);
            else
                instrument_.stopSweep();
        }
        break;
    case Command::Initiate:
        if (args.expect(0))
            startSweep(client);
        break;
    case Command::Abort:
        if (args.expect(0))
            instrument_.stopSweep();
        break;
    default:
        break;
    }
    return std::nullopt;
}

} // namespace dds::scpi
