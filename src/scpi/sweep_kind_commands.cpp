// SPDX-License-Identifier: MIT
#include "control/refusal.h"
#include "control/sweep_plan.h"
#include "entry/field_ranges.h"
#include "scpi/dispatcher.h"
#include "scpi/page_words.h"
#include "scpi/response_text.h"

#include <array>
#include <span>
#include <string>
#include <vector>

namespace dds::scpi {

namespace {

using control::SweepDirection;
using control::SweepShape;
using control::SweepSpacing;
using Kind = SweepKindSettings;

// The points setting refuses a count of 1. Since 0 is below this minimum too, pointsText can
// answer 0 for "no count set" without it being mistaken for a count.
constexpr int MinSweepPoints = 2;
// Bounds a finite count only; INFinity is handled before this limit is looked at.
constexpr int MaxSweepCount = 1'000'000;
// From a hundredth of a dB to the whole power range.
constexpr entry::FieldRange PowerStepRange{0.01, 35, 1};

// A step is a difference in level, so its suffix is DB and not the DBM of start and stop. Both
// entries shift by 0: "0.5" and "0.5 DB" give the same text.
constexpr UnitSuffix DecibelField[] = {{"", 0}, {"DB", 0}};

// Start and stop share one range. Each setter checks its own value alone, so the two can arrive in
// either order; how they fit together is judged when the sweep is started.
const control::FieldSpec PowerStartSpec{"power start", entry::ranges::power, "dBm"};
const control::FieldSpec PowerStopSpec{"power stop", entry::ranges::power, "dBm"};
const control::FieldSpec PowerStepSpec{"power step", PowerStepRange, "dB"};

// A setting's reader: its value from the parameters into `kind`; false once one was refused.
using Read = bool (*)(Call &call, Kind &kind);

// A setting is read whole into a copy of the settings, and taken unless a sweep runs.
template <Read read, bool List = false> void set(Call &call) {
    // Most settings take exactly one parameter; List lets a setting take as many as the client
    // sends, as long as there is one.
    if (!(List ? call.args.expectSome() : call.args.expect(1)))
        return;
    // Readers may write to `kind` before they know whether the value is good, so they must work on
    // a copy. A refused parameter then leaves the live settings as they were.
    Kind kind = call.server.pages().sweepKind;
    // The parameter is read before the lock is asked, so a bad value is refused as such even while
    // a sweep runs, and a lock refusal is never added to it.
    if (read(call, kind) && !call.server.sweepLocked(call.client))
        call.server.pages().sweepKind = std::move(kind);
}

// A reference to the live settings, for the queries. They neither copy nor ask for the lock, so
// they answer during a sweep as well.
const Kind &kindOf(Call &call) {
    return call.server.pages().sweepKind;
}

// A whole number in [min, max]; -222 naming it otherwise.
std::optional<int> wholeIn(Call &call, std::string_view name, int min, int max) {
    const auto value = call.args.whole(0, NoUnit);
    if (!value)
        return std::nullopt;
    // Both ends are allowed. The check is made on the wide value, before the cast below, so a
    // number too large for an int is refused and cannot wrap into the range.
    if (*value < min || *value > max) {
        call.client.raise({error::DataOutOfRange, std::string(name) + " " + std::to_string(*value) +
                                                      " not in " + std::to_string(min) + " to " +
                                                      std::to_string(max)});
        return std::nullopt;
    }
    return static_cast<int>(*value);
}

// Takes a value that was read; false, leaving `into` alone, for none.
template <class T> bool take(std::optional<T> value, T &into) {
    // Only a present value is moved, so `into` keeps its old content after a refusal. The result
    // can be returned straight from a reader.
    if (value)
        into = std::move(*value);
    return value.has_value();
}

// A dBm or dB value within its field's range, as the pages check theirs.
std::optional<std::string> level(Call &call, std::span<const UnitSuffix> units,
                                 const control::FieldSpec &spec) {
    // The value stays decimal text from here to the settings, so a query can give back its digits
    // without rounding through a double. The missing text is tested first because the range check
    // dereferences it.
    auto text = call.args.decimal(0, units);
    if (!text || raiseRefusal(control::refusalOf(*text, spec), std::nullopt, call.client))
        return std::nullopt;
    return text;
}

// Every parameter in the field's unit. A list's values are checked at INITiate, where a
// refusal can name the point.
std::optional<std::vector<std::string>> list(Call &call, std::span<const UnitSuffix> units) {
    // All or nothing: the first refused parameter drops those already read, so a list is never
    // replaced by part of a new one.
    std::vector<std::string> values;
    for (std::size_t i = 0; i < call.args.size(); ++i) {
        auto value = call.args.decimal(i, units);
        if (!value)
            return std::nullopt;
        values.push_back(std::move(*value));
    }
    return values;
}

// Comma-separated in list order, with each value moved by `shift` on the way out. The separator
// depends on text already being there, so the first value gets none, and an empty list answers an
// empty text.
std::string joined(const std::vector<std::string> &values, int shift) {
    std::string text;
    for (const std::string &value : values)
        text += (text.empty() ? "" : ",") + inUnit(value, shift);
    return text;
}

bool frequencyMode(Call &call, Kind &kind) {
    // The choice is the index in this list, so the tests below depend on its order: 0 and 1 (CW
    // and FIXed) are the same mode, 2 is the sweep, and 3 is the list.
    const auto mode = call.args.choice(0, {"CW", "FIXed", "SWEep", "LIST"});
    if (mode)
        kind.frequencyMode = *mode <= 1   ? FrequencyMode::Cw
                             : *mode == 2 ? FrequencyMode::Sweep
                                          : FrequencyMode::List;
    return mode.has_value();
}

// Answers the short forms. FIXed was stored as Cw, so a client that set FIX reads back CW.
std::optional<std::string> frequencyModeText(Call &call) {
    const FrequencyMode mode = kindOf(call).frequencyMode;
    return mode == FrequencyMode::Cw ? "CW" : mode == FrequencyMode::Sweep ? "SWE" : "LIST";
}

// Independent of the frequency mode: power can sweep at a fixed frequency. INITiate does nothing
// only when the frequency is CW and this is FIXed as well.
bool powerMode(Call &call, Kind &kind) {
    const auto mode = call.args.choice(0, {"FIXed", "SWEep"});
    if (mode)
        kind.powerSweep = *mode == 1;
    return mode.has_value();
}

std::optional<std::string> powerModeText(Call &call) {
    return kindOf(call).powerSweep ? "SWE" : "FIX";
}

bool spacing(Call &call, Kind &kind) {
    const auto spacing = call.args.choice(0, {"LINear", "LOGarithmic"});
    if (spacing)
        kind.spacing = *spacing == 0 ? SweepSpacing::Linear : SweepSpacing::Logarithmic;
    return spacing.has_value();
}

std::optional<std::string> spacingText(Call &call) {
    return kindOf(call).spacing == SweepSpacing::Linear ? "LIN" : "LOG";
}

bool shape(Call &call, Kind &kind) {
    const auto shape = call.args.choice(0, {"SAWTooth", "TRIangle"});
    if (shape)
        kind.shape = *shape == 0 ? SweepShape::Sawtooth : SweepShape::Triangle;
    return shape.has_value();
}

std::optional<std::string> shapeText(Call &call) {
    return kindOf(call).shape == SweepShape::Sawtooth ? "SAWT" : "TRI";
}

bool direction(Call &call, Kind &kind) {
    const auto direction = call.args.choice(0, {"UP", "DOWN"});
    if (direction)
        kind.direction = *direction == 0 ? SweepDirection::Up : SweepDirection::Down;
    return direction.has_value();
}

std::optional<std::string> directionText(Call &call) {
    return kindOf(call).direction == SweepDirection::Up ? "UP" : "DOWN";
}

bool points(Call &call, Kind &kind) {
    // A refused count empties kind.points, which would switch to sweeping by step. That does no
    // harm only because set() throws the copy away when this returns false.
    kind.points =
        wholeIn(call, "points", MinSweepPoints, static_cast<int>(control::MaxSweepPoints));
    return kind.points.has_value();
}

std::optional<std::string> pointsText(Call &call) {
    return std::to_string(kindOf(call).points.value_or(0)); // 0: by step
}

bool count(Call &call, Kind &kind) {
    // INFinity takes the count back: INIT:CONT says again how often.
    if (call.args.isChoice(0, "INFinity")) {
        kind.count.reset();
        return true;
    }
    // 0 is refused, as a sweep runs at least once. As with the points, a refusal empties the field
    // in the copy only.
    kind.count = wholeIn(call, "count", 1, MaxSweepCount);
    return kind.count.has_value();
}

std::optional<std::string> countText(Call &call) {
    // No count answers 1, so the reply is the same after INFinity as after a count of 1.
    return std::to_string(kindOf(call).count.value_or(1));
}

bool continuous(Call &call, Kind &kind) {
    const auto on = call.args.boolean(0);
    if (on)
        kind.continuous = *on;
    return on.has_value();
}

std::optional<std::string> continuousText(Call &call) {
    return flagText(kindOf(call).continuous);
}

bool powerStart(Call &call, Kind &kind) {
    return take(level(call, DbmField, PowerStartSpec), kind.powerStart);
}

bool powerStop(Call &call, Kind &kind) {
    return take(level(call, DbmField, PowerStopSpec), kind.powerStop);
}

// Checked against the step's own range, so 0 and negative steps are refused here; which way the
// sweep runs is not given by the step's sign.
bool powerStep(Call &call, Kind &kind) {
    return take(level(call, DecibelField, PowerStepSpec), kind.powerStep);
}

// One query for the three level fields, chosen by member pointer. The shift of 0 leaves the value
// in the unit it is kept in.
template <std::string Kind::*Level> std::optional<std::string> levelText(Call &call) {
    return inUnit(kindOf(call).*Level, 0);
}

bool listFrequencies(Call &call, Kind &kind) {
    return take(list(call, MegahertzField), kind.listFrequencies);
}

// Frequencies are kept in MHz and answered in Hz: a kept 10 comes back with the value 10000000.
std::optional<std::string> listFrequenciesText(Call &call) {
    return joined(kindOf(call).listFrequencies, MegahertzToHertz);
}

bool listPowers(Call &call, Kind &kind) {
    return take(list(call, DbmField), kind.listPowers);
}

std::optional<std::string> listPowersText(Call &call) {
    return joined(kindOf(call).listPowers, 0);
}

bool listDwells(Call &call, Kind &kind) {
    std::vector<std::int64_t> values;
    // Dwells are whole milliseconds, unlike the decimal texts of the other lists, so they have
    // their own loop. It fills a local vector and keeps the same all-or-nothing rule.
    for (std::size_t i = 0; i < call.args.size(); ++i) {
        const auto value = call.args.whole(i, MillisecondField);
        if (!value)
            return false;
        values.push_back(*value);
    }
    kind.listDwells = std::move(values);
    return true;
}

std::optional<std::string> listDwellsText(Call &call) {
    std::string text;
    // Kept in milliseconds, answered in seconds: a kept 250 has the value 0.25 in the reply.
    for (const std::int64_t ms : kindOf(call).listDwells)
        text += (text.empty() ? "" : ",") + inUnit(std::to_string(ms), MillisecondsToSeconds);
    return text;
}

// Counts the frequencies alone. With three frequencies and one power it answers 3; the lengths are
// not compared here.
std::optional<std::string> listPointsText(Call &call) {
    return std::to_string(kindOf(call).listFrequencies.size());
}

// Each row pairs a pattern with its setter and its query. The reader is a template argument, so
// each setting gets its own plain function with the copy and lock steps of set() built in. The
// three LIST settings must pass true, or they would accept a single value only. LIST:POINts has no
// setter, as its answer follows from the list.
constexpr std::array Rows{
    CommandRow{"[SOURce:]FREQuency:MODE", set<frequencyMode>, frequencyModeText},
    CommandRow{"[SOURce:]SWEep:POINts", set<points>, pointsText},
    CommandRow{"[SOURce:]SWEep:SPACing", set<spacing>, spacingText},
    CommandRow{"[SOURce:]SWEep:SHAPe", set<shape>, shapeText},
    CommandRow{"[SOURce:]SWEep:DIRection", set<direction>, directionText},
    CommandRow{"[SOURce:]POWer:MODE", set<powerMode>, powerModeText},
    CommandRow{"[SOURce:]POWer:STARt", set<powerStart>, levelText<&Kind::powerStart>},
    CommandRow{"[SOURce:]POWer:STOP", set<powerStop>, levelText<&Kind::powerStop>},
    CommandRow{"[SOURce:]SWEep:POWer:STEP", set<powerStep>, levelText<&Kind::powerStep>},
    CommandRow{"[SOURce:]LIST:FREQuency", set<listFrequencies, true>, listFrequenciesText},
    CommandRow{"[SOURce:]LIST:POWer", set<listPowers, true>, listPowersText},
    CommandRow{"[SOURce:]LIST:DWELl", set<listDwells, true>, listDwellsText},
    CommandRow{"[SOURce:]LIST:POINts", nullptr, listPointsText},
    CommandRow{"INITiate:CONTinuous", set<continuous>, continuousText},
    CommandRow{"[SOURce:]SWEep:COUNt", set<count>, countText},
};

} // namespace

// Rows has static storage, so the span stays valid for the whole run.
std::span<const CommandRow> sweepKindCommands() {
    return Rows;
}

} // namespace dds::scpi
