// SPDX-License-Identifier: MIT
#include "control/correction_page.h"
#include "control/manual_page.h"
#include "control/pll_page.h"
#include "control/presets_page.h"
#include "control/sweep_page.h"
#include "protocol/pll_values.h"
#include "scpi/dispatcher.h"
#include "scpi/page_words.h"
#include "scpi/response_text.h"

#include <algorithm>
#include <array>
#include <string>

namespace dds::scpi {

namespace {

// SCPI names the sweep's time by its command, SWE:DWEL.
constexpr std::string_view DwellName = "dwell";
// APPLy's word for an input left out: it goes out as the generator reports it.
constexpr std::string_view Keep = "KEEP";
// Frequency, power, clock source and control mode. applyChange uses this as the upper limit of its
// parameter count, and the index of each parameter it reads stays below it.
constexpr std::size_t ApplyParameters = 4;

// The PLL page's items from the parameter at `index`; nothing, having raised the error, for
// a value the page's lists do not have.
std::optional<int> multiplierItem(Arguments &args, std::size_t index, ClientStatus &client) {
    // OFF is item 0, so the word is tried before the parameter is read as a number. pageQuery
    // turns item 0 back into OFF.
    if (args.isChoice(index, "OFF"))
        return 0;
    const auto factor = args.whole(index, NoUnit);
    if (!factor)
        return std::nullopt;
    // The range is checked on the value as read, before the cast to int, so a huge number is
    // refused here instead of being narrowed into something plausible.
    if (*factor < protocol::MinPllMultiplier || *factor > protocol::MaxPllMultiplier) {
        client.raise({error::DataOutOfRange, std::to_string(*factor) + " not in 4 to 20 or OFF"});
        return std::nullopt;
    }
    // Items count from the offset, not from zero. The multiplier query adds the same offset back,
    // so both places must change together.
    return static_cast<int>(*factor) - control::MultiplierItemOffset;
}

// Finds the item by looking the current up in the charge pump table; the position of the match is
// the item. Only an exact table value is taken, with no rounding to a neighbour, and a miss raises
// an error that lists the choices.
std::optional<int> pumpItem(Arguments &args, std::size_t index, ClientStatus &client) {
    const auto microamps = args.whole(index, MicroampField);
    if (!microamps)
        return std::nullopt;
    // The item count bounds the index into the table, so the table must hold at least
    // PumpItemCount entries, in the order of the page's list.
    for (int i = 0; i < control::PumpItemCount; ++i)
        if (protocol::ChargePumpMicroamps[static_cast<std::size_t>(i)] == *microamps)
            return i;
    client.raise({error::IllegalParameterValue,
                  std::to_string(*microamps) + " uA: " + control::pumpChoicesText()});
    return std::nullopt;
}

// Works like pumpItem on the sample clock table: the parameter is read as whole megahertz and must
// equal an entry exactly. The query answers the same setting in hertz.
std::optional<int> sampleClockItem(Arguments &args, std::size_t index, ClientStatus &client) {
    const auto megahertz = args.whole(index, MegahertzField);
    if (!megahertz)
        return std::nullopt;
    for (int i = 0; i < control::SampleClockItemCount; ++i)
        if (protocol::SampleClockMegahertz[static_cast<std::size_t>(i)] == *megahertz)
            return i;
    client.raise({error::IllegalParameterValue,
                  std::to_string(*megahertz) + " MHz: " + control::sampleClockChoicesText()});
    return std::nullopt;
}

// APPLy FREQ[,POW|KEEP[,INT|EXT|KEEP[,SOFT|PAN|KEEP]]]: the Manual page's Set in one, with
// what is left out as the generator reports it. Nothing, having raised the error, for a
// parameter that cannot be read.
std::optional<control::ManualChange> applyChange(Arguments &args) {
    // Any count from 1 to 4 is expected as it stands, and others are pulled to the nearest limit
    // so that the check fails. Three parameters expect 3 and pass; none expects 1, and six expect
    // 4, which do not match.
    if (!args.expect(std::clamp<std::size_t>(args.size(), 1, ApplyParameters)))
        return std::nullopt;
    // Starts empty and not from the stored page. A power given earlier with POW is therefore not
    // reused by a later APPLy without one, and because manual() stores the change whole, that
    // earlier power is also forgotten for the commands that follow.
    control::ManualChange change;
    auto frequency = args.manualFrequency(0);
    if (!frequency)
        return std::nullopt;
    change.frequency = std::move(frequency->text);
    change.unitItem = frequency->unitItem;
    // The size is tested first so that a parameter that is not there is not looked at. Leaving the
    // power out and writing KEEP have the same effect: the field stays unset.
    if (args.size() > 1 && !args.isChoice(1, Keep)) {
        auto power = args.decimal(1, DbmField);
        if (!power)
            return std::nullopt;
        change.power = std::move(*power);
    }
    if (args.size() > 2 && !args.isChoice(2, Keep)) {
        // The position of the word in this list is stored directly as the clock source item, so
        // the order INTernal, EXTernal must stay that of the page's items. The ClockSource setting
        // relies on the same order.
        const auto source = args.choice(2, {"INTernal", "EXTernal"});
        if (!source)
            return std::nullopt;
        change.clockSourceItem = *source;
    }
    if (args.size() > 3 && !args.isChoice(3, Keep)) {
        // Here the position is translated instead of stored: 0, the first word, gives
        // SoftwareControl and 1 gives FrontPanelControl.
        const auto mode = args.choice(3, {"SOFTware", "PANel"});
        if (!mode)
            return std::nullopt;
        change.controlItem = *mode == 0 ? control::SoftwareControl : control::FrontPanelControl;
    }
    return change;
}

} // namespace

// Fills the unset fields from a status reading, has the page work out its reports, and only then
// stores the change and submits. Every early return comes before the store, so a missing
// generator, a failed reading or a refusal leaves the page as it was.
void Dispatcher::manual(const control::ManualChange &change, ClientStatus &client) {
    if (!requireGenerator(client))
        return;
    // What no client has given is left out of the change and goes out as reported.
    std::optional<protocol::StatusReading> status;
    // The generator is asked only when the change has a gap to fill. A change with every needed
    // field set goes through without a reading, and manualSet then gets a null status.
    if (change.needsStatus()) {
        status = reading(client);
        if (!status)
            return;
    }
    const control::ManualChangeResult result =
        control::manualSet(change, status ? &*status : nullptr);
    if (raiseRefusal(result.refused, result.error, client))
        return;

    // The change is stored with its gaps, not with the values just read. The next FREQ thus takes
    // the power from a fresh reading and does not freeze today's value into the page.
    pages_.manual = change;
    pages_.sweepStartEnabled = result.sweepStartEnabled.value_or(true);
    submit(Page::Manual, result.reports);
}

// Sends all the presets even when one was changed, so callers pass a complete set. The inputs
// become the stored page only if presetsSet accepts them; a refused value leaves the earlier set
// in place for the queries.
void Dispatcher::presets(const control::PresetsInputs &inputs, ClientStatus &client) {
    if (!requireGenerator(client))
        return;
    const control::PresetsResult result = control::presetsSet(inputs);
    if (raiseRefusal(result.refused, result.error, client))
        return;
    pages_.presets = inputs;
    submit(Page::Presets, result.reports);
}

// Table and on/off state travel together in `inputs`, so a caller that changes one must carry the
// other over from the stored page. Nothing is stored or submitted on a refusal.
void Dispatcher::correction(const control::CorrectionInputs &inputs, ClientStatus &client) {
    if (!requireGenerator(client))
        return;
    const control::CorrectionResult result = control::correctionSet(inputs);
    if (raiseRefusal(result.refused, result.error, client))
        return;
    pages_.correction = inputs;
    submit(Page::Correction, result.reports);
}

// There is no refusal to check here: the callers build the items with multiplierItem, pumpItem and
// sampleClockItem, which have already turned away values outside the lists. A new caller must do
// the same.
void Dispatcher::pll(const control::PllInputs &inputs, ClientStatus &client) {
    if (!requireGenerator(client))
        return;
    const control::PageResult result = control::pllSet(inputs);
    pages_.pll = inputs;
    submit(Page::Pll, result.reports);
}

// Checks and stores the sweep fields without starting anything. Returns true only when they were
// stored, which lets the caller make follow-up changes that depend on it.
bool Dispatcher::sweepSetting(control::SweepInputs inputs, ClientStatus &client) {
    // The lock comes first, so during a sweep the client hears of the conflict and not of a fault
    // in the value.
    if (sweepLocked(client))
        return false;
    // The sweep start is worked out only for its verdict on the fields taken together; the rest of
    // the result is dropped and nothing is submitted.
    const control::SweepStartResult result = control::sweepStart(inputs);
    const bool time = result.refused && result.refused->index == control::SweepTimeIndex;
    if (raiseRefusal(result.refused, result.error, client, time ? DwellName : ""))
        return false;
    pages_.sweep = std::move(inputs);
    return true;
}

// Answers from two sources. Frequency, power, clock source and correction state come from a
// reading of the generator, and the sweep state from the instrument; the other settings handled
// here come from the stored pages. Nothing is returned when a reading fails, the preset suffix is
// out of range or the command is not handled here.
std::optional<std::string> Dispatcher::pageQuery(const CommandMatch &match, ClientStatus &client) {
    if (isSweepKindCommand(match.command))
        return sweepKindQuery(match.command);
    const PageSettings &p = pages_;
    switch (match.command) {
    case Command::Frequency:
        // The stored page may have no frequency, or one changed since at the generator, so the
        // reading is what gets reported.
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
        // A shift of 0 leaves the unit alone but still gives the number a '.', since the fields
        // hold the locale's separator. With a decimal comma, the value would otherwise run into
        // the commas between the values.
        for (const std::string &value : p.correction.values)
            text += (text.empty() ? "" : ",") + inUnit(value, 0);
        return text;
    }
    case Command::Preset: {
        // Must come before the lookup below, which turns suffix 1 into array element 0; a suffix
        // of 0 would index before the array.
        if (match.suffix < 1 || match.suffix > protocol::PresetCount) {
            client.raise({error::HeaderSuffixOutOfRange, "presets 1 to 4"});
            return std::nullopt;
        }
        const auto &preset = p.presets.presets[static_cast<std::size_t>(match.suffix - 1)];
        // The frequency is held in megahertz and answered in hertz: a stored 10.5 shifted by 6
        // places is 10500000. The power stays in dBm.
        return inUnit(preset.frequency, MegahertzToHertz) + "," + inUnit(preset.power, 0);
    }
    case Command::PresetData: {
        std::string text;
        // The pairs come out as frequency then power, in preset order. The setting reads its
        // parameters in the same order.
        for (const auto &preset : p.presets.presets)
            text += (text.empty() ? "" : ",") + inUnit(preset.frequency, MegahertzToHertz) + "," +
                    inUnit(preset.power, 0);
        return text;
    }
    case Command::PllMultiplier:
        // Item 0 is OFF, and the offset must not be added to it. Other items get it back, undoing
        // the subtraction in multiplierItem.
        if (p.pll.multiplierItem <= 0)
            return "OFF";
        return std::to_string(p.pll.multiplierItem + control::MultiplierItemOffset);
    case Command::PllPump:
        return std::to_string(protocol::chargePumpMicroamps(p.pll.pumpItem));
    case Command::PllSampleClock:
        // Six zeros after the whole number of megahertz make it hertz: 100 becomes 100000000.
        return std::to_string(protocol::sampleClockMegahertz(p.pll.sampleClockItem)) + "000000";
    case Command::PllData: {
        // A copy of the match is pointed at each single PLL command in turn and passed back to
        // this method, so the combined answer cannot drift from the single ones. The recursion is
        // one level deep, as none of the three leads back to PllData. Their order is that of the
        // setting's parameters.
        CommandMatch part = match;
        std::string text;
        for (const Command c :
             {Command::PllMultiplier, Command::PllPump, Command::PllSampleClock}) {
            part.command = c;
            text += (text.empty() ? "" : ",") + pageQuery(part, client).value_or("");
        }
        return text;
    }
    case Command::SweepStart:
        return inUnit(p.sweep.start, MegahertzToHertz);
    case Command::SweepStop:
        return inUnit(p.sweep.stop, MegahertzToHertz);
    case Command::SweepStep:
        return inUnit(p.sweep.step, MegahertzToHertz);
    case Command::SweepDwell:
        // The time is held in milliseconds and answered in seconds: 50 shifted by -3 places is
        // 0.05.
        return inUnit(p.sweep.time, MillisecondsToSeconds);
    case Command::SweepPower:
        return inUnit(p.sweep.power, 0);
    case Command::SweepState:
        return flagText(instrument_.sweepRunning());
    default:
        return std::nullopt;
    }
}

// Queries return their text; settings return nothing, and what goes wrong with them reaches the
// client through its status. A typical setting reads its parameters, copies the stored page,
// changes the copy and hands it to the page's method above, which decides whether the copy
// replaces the stored one.
std::optional<std::string> Dispatcher::runPageCommand(const CommandMatch &match, bool query,
                                                      Arguments &args, ClientStatus &client) {
    if (query)
        return args.expect(0) ? pageQuery(match, client) : std::nullopt;
    // The sweep kind commands have their own handler and no case below, so without this branch
    // they would fall to the default and do nothing.
    if (isSweepKindCommand(match.command)) {
        sweepKindSetting(match.command, args, client);
        return std::nullopt;
    }

    // A const reference, so no case can write to a stored page by accident. Editing in place would
    // leave a refused value behind.
    const PageSettings &p = pages_;
    switch (match.command) {
    case Command::Frequency:
        if (!args.expect(1))
            break;
        // The number and its unit are stored together, because the text means nothing without the
        // unit it was typed in. The other Manual fields are carried over from the stored change,
        // set or unset.
        if (auto frequency = args.manualFrequency(0)) {
            control::ManualChange change = p.manual;
            change.frequency = std::move(frequency->text);
            change.unitItem = frequency->unitItem;
            manual(change, client);
        }
        break;
    case Command::Power:
        if (!args.expect(1))
            break;
        if (auto power = args.decimal(0, DbmField)) {
            control::ManualChange change = p.manual;
            change.power = std::move(*power);
            manual(change, client);
        }
        break;
    case Command::ClockSource:
        if (!args.expect(1))
            break;
        if (const auto source = args.choice(0, {"INTernal", "EXTernal"})) {
            control::ManualChange change = p.manual;
            change.clockSourceItem = *source;
            manual(change, client);
        }
        break;
    case Command::CorrectionState:
        if (!args.expect(1))
            break;
        if (const auto on = args.boolean(0)) {
            // The stored table goes along unchanged, so switching the correction on or off sends
            // the whole table again.
            control::CorrectionInputs inputs = p.correction;
            inputs.correctionOn = *on;
            correction(inputs, client);
        }
        break;
    case Command::CorrectionData: {
        // The table, and optionally the state after it: the page's Set once for both.
        const bool withState = args.size() == control::CorrectionFieldCount + 1;
        if (!args.expect(control::CorrectionFieldCount + (withState ? 1 : 0)))
            break;
        // Starting from the stored page keeps the present on/off state when none is given. The
        // values are filled into the copy, so a bad one halfway through the table changes nothing.
        control::CorrectionInputs inputs = p.correction;
        for (std::size_t i = 0; i < inputs.values.size(); ++i) {
            auto value = args.decimal(i, MicrowattField);
            if (!value)
                return std::nullopt;
            inputs.values[i] = std::move(*value);
        }
        // The state sits right behind the table, at index CorrectionFieldCount. It is read last
        // but still before the Set, so an unreadable state also holds back the table.
        if (withState) {
            const auto on = args.boolean(control::CorrectionFieldCount);
            if (!on)
                break;
            inputs.correctionOn = *on;
        }
        correction(inputs, client);
        break;
    }
    case Command::ManualApply:
        if (const auto change = applyChange(args))
            manual(*change, client);
        break;
    case Command::Preset: {
        if (match.suffix < 1 || match.suffix > protocol::PresetCount) {
            client.raise({error::HeaderSuffixOutOfRange, "presets 1 to 4"});
            break;
        }
        if (!args.expect(2))
            break;
        auto frequency = args.decimal(0, MegahertzField);
        // The power is read only if the frequency was, so a bad pair raises one error, not two. It
        // also means that a power in hand implies a frequency, and one test covers both.
        auto power = frequency ? args.decimal(1, DbmField) : std::nullopt;
        if (!power)
            break;
        // The other presets come from the stored page, as the Set sends them all.
        control::PresetsInputs inputs = p.presets;
        inputs.presets[static_cast<std::size_t>(match.suffix - 1)] = {std::move(*frequency),
                                                                      std::move(*power)};
        presets(inputs, client);
        break;
    }
    case Command::PresetData: {
        if (!args.expect(2 * protocol::PresetCount))
            break;
        // No copy of the stored page is needed, since every entry is filled before the Set. Entry
        // i takes parameters 2i and 2i+1: entry 2 takes parameters 4 and 5.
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
    case Command::PllMultiplier:
    case Command::PllPump:
    case Command::PllSampleClock: {
        if (!args.expect(1))
            break;
        control::PllInputs inputs = p.pll;
        const Command c = match.command;
        // Refers to a field of the local copy. The same three-way choice picks the reader below,
        // and the two must agree, or a value would land in the wrong item.
        int &item = c == Command::PllMultiplier ? inputs.multiplierItem
                    : c == Command::PllPump     ? inputs.pumpItem
                                                : inputs.sampleClockItem;
        const auto read = c == Command::PllMultiplier ? multiplierItem(args, 0, client)
                          : c == Command::PllPump     ? pumpItem(args, 0, client)
                                                      : sampleClockItem(args, 0, client);
        if (!read)
            break;
        item = *read;
        pll(inputs, client);
        break;
    }
    case Command::PllData: {
        if (!args.expect(3))
            break;
        // Each reader runs only if the one before it succeeded, so the client gets the first error
        // alone. A sample clock therefore implies the other two, and the Set happens with all
        // three or not at all.
        const auto multiplier = multiplierItem(args, 0, client);
        const auto pump = multiplier ? pumpItem(args, 1, client) : std::nullopt;
        const auto sampleClock = pump ? sampleClockItem(args, 2, client) : std::nullopt;
        if (sampleClock)
            pll({*multiplier, *pump, *sampleClock}, client);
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
        // Refers to the text in the local copy that this command changes; the four others stay as
        // stored and are checked along with it.
        std::string &field = c == Command::SweepStart   ? inputs.start
                             : c == Command::SweepStop  ? inputs.stop
                             : c == Command::SweepStep  ? inputs.step
                             : c == Command::SweepDwell ? inputs.time
                                                        : inputs.power;
        // The spans give the three branches one common type. The field chosen also fixes the unit
        // of the stored text: milliseconds, dBm or megahertz.
        const auto units = c == Command::SweepDwell ? std::span<const UnitSuffix>(MillisecondField)
                           : c == Command::SweepPower ? std::span<const UnitSuffix>(DbmField)
                                                      : std::span<const UnitSuffix>(MegahertzField);
        auto value = args.decimal(0, units);
        if (!value)
            break;
        // `field` points into `inputs`, so it must be written before `inputs` is moved into
        // sweepSetting below. The point count is cleared only if a new step was accepted; a
        // refused step, or any other field, leaves it alone.
        field = std::move(*value);
        // The last given of SWE:STEP and SWE:POIN says how the sweep steps.
        if (sweepSetting(std::move(inputs), client) && c == Command::SweepStep)
            pages_.sweepKind.points.reset();
        break;
    }
    case Command::SweepState:
        if (!args.expect(1))
            break;
        // ON takes the same path as INITiate and OFF the same as ABORt. Only starting is given the
        // client, to report what prevents it.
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
