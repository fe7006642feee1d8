// SPDX-License-Identifier: MIT
#include "control/refusal.h"
#include "control/sweep_plan.h"
#include "entry/field_ranges.h"
#include "entry/frequency_units.h"
#include "entry/number_text.h"
#include "scpi/dispatcher.h"
#include "scpi/page_words.h"
#include "scpi/response_text.h"

#include <span>
#include <string>
#include <vector>

namespace dds::scpi {

namespace {

using control::SweepDirection;
using control::SweepShape;
using control::SweepSpacing;

// Holds the sweep settings a client sends, answers queries for them and starts a sweep from them.
// A setting is read into a copy of the held settings, which replaces them only when the value was
// accepted and no sweep is running. What depends on several settings together, such as lists of
// equal length, is checked at the start. There the plain page sweep goes straight to the
// instrument, while other kinds are gathered into a definition, planned and then started. Refusals
// are raised on the ClientStatus passed along.
constexpr int MinSweepPoints = 2;
constexpr int MaxSweepCount = 1'000'000;
constexpr long double HertzPerMegahertz = 1e6L;
constexpr long double MillihertzPerHertz = 1000.0L;
// From a hundredth of a dB to the whole power range.
constexpr entry::FieldRange PowerStepRange{0.01, 35, 1};

constexpr UnitSuffix DecibelField[] = {{"", 0}, {"DB", 0}};

const control::FieldSpec PowerStartSpec{"power start", entry::ranges::power, "dBm"};
const control::FieldSpec PowerStopSpec{"power stop", entry::ranges::power, "dBm"};
// A step is a difference in dB, so it has its own range and not that of the power levels.
const control::FieldSpec PowerStepSpec{"power step", PowerStepRange, "dB"};

// A number the server holds as a page holds it (checked when it was set).
long double numberOf(const std::string &text) {
    return entry::StrToFloat(text);
}

double dbmOf(const std::string &text) {
    return static_cast<double>(numberOf(text));
}

// A whole number in [min, max]; -222 naming it otherwise.
std::optional<int> wholeIn(Arguments &args, std::string_view name, int min, int max,
                           ClientStatus &client) {
    const auto value = args.whole(0, NoUnit);
    if (!value)
        return std::nullopt;
    // The bounds are checked on the value as read, before the cast to int below, so the cast
    // cannot cut anything off.
    if (*value < min || *value > max) {
        client.raise({error::DataOutOfRange, std::string(name) + " " + std::to_string(*value) +
                                                 " not in " + std::to_string(min) + " to " +
                                                 std::to_string(max)});
        return std::nullopt;
    }
    return static_cast<int>(*value);
}

// A dBm or dB value within its field's range, as the pages check theirs.
bool readLevel(Arguments &args, std::span<const UnitSuffix> units, const control::FieldSpec &spec,
               std::string &into, ClientStatus &client) {
    auto text = args.decimal(0, units);
    if (!text || raiseRefusal(control::refusalOf(*text, spec), std::nullopt, client))
        return false;
    // Written only after the range check, so a refused level leaves `into` as it was.
    into = std::move(*text);
    return true;
}

// Every parameter in the field's unit. A list's values are checked at INITiate, where a
// refusal can name the point.
bool readList(Arguments &args, std::span<const UnitSuffix> units, std::vector<std::string> &into) {
    // Collected apart and moved over at the end: one bad parameter leaves `into` untouched, and a
    // good list replaces the former one instead of adding to it.
    std::vector<std::string> values;
    for (std::size_t i = 0; i < args.size(); ++i) {
        auto value = args.decimal(i, units);
        if (!value)
            return false;
        values.push_back(std::move(*value));
    }
    into = std::move(values);
    return true;
}

// A comma goes before a value once there is text already, so an empty list gives an empty answer.
std::string joined(const std::vector<std::string> &values, int shift) {
    std::string text;
    for (const std::string &value : values)
        text += (text.empty() ? "" : ",") + inUnit(value, shift);
    return text;
}

} // namespace

// Both asks and raises: after true the conflict is already raised, and the caller has only to
// leave the settings alone.
bool Dispatcher::sweepLocked(ClientStatus &client) {
    // The window's sweep fields cannot be edited while it runs.
    if (!instrument_.sweepRunning())
        return false;
    client.raise({error::SettingsConflict, "sweep running"});
    return true;
}

// The lambda changes only the copy `kind`, and the last step stores it. A case may therefore spoil
// its field on a refused value, as the points and the count do, because returning false throws the
// whole copy away.
void Dispatcher::sweepKindSetting(Command command, Arguments &args, ClientStatus &client) {
    const bool list = command == Command::ListFrequency || command == Command::ListPower ||
                      command == Command::ListDwell;
    // The three list commands take a run of values, the others exactly one. A wrong number of
    // parameters ends here, before any value is read.
    if (!(list ? args.expectSome() : args.expect(1)))
        return;
    SweepKindSettings kind = pages_.sweepKind;
    // Each value as the command reads it, into `kind`; false once one was refused.
    const auto read = [&]() -> bool {
        switch (command) {
        case Command::FrequencyMode: {
            // The choice is a place in this list, so the order of the words matters: 0 (CW) and 1
            // (FIXed) both mean Cw, 2 is Sweep and 3 is List. A client that sets FIX reads back
            // CW.
            const auto mode = args.choice(0, {"CW", "FIXed", "SWEep", "LIST"});
            if (mode)
                kind.frequencyMode = *mode <= 1   ? FrequencyMode::Cw
                                     : *mode == 2 ? FrequencyMode::Sweep
                                                  : FrequencyMode::List;
            return mode.has_value();
        }
        case Command::PowerMode: {
            const auto mode = args.choice(0, {"FIXed", "SWEep"});
            if (mode)
                kind.powerSweep = *mode == 1;
            return mode.has_value();
        }
        case Command::SweepSpacing: {
            const auto spacing = args.choice(0, {"LINear", "LOGarithmic"});
            if (spacing)
                kind.spacing = *spacing == 0 ? SweepSpacing::Linear : SweepSpacing::Logarithmic;
            return spacing.has_value();
        }
        case Command::SweepShape: {
            const auto shape = args.choice(0, {"SAWTooth", "TRIangle"});
            if (shape)
                kind.shape = *shape == 0 ? SweepShape::Sawtooth : SweepShape::Triangle;
            return shape.has_value();
        }
        case Command::SweepDirection: {
            const auto direction = args.choice(0, {"UP", "DOWN"});
            if (direction)
                kind.direction = *direction == 0 ? SweepDirection::Up : SweepDirection::Down;
            return direction.has_value();
        }
        case Command::SweepPoints:
            kind.points = wholeIn(args, "points", MinSweepPoints,
                                  static_cast<int>(control::MaxSweepPoints), client);
            return kind.points.has_value();
        case Command::SweepCount:
            // INFinity takes the count back: INIT:CONT says again how often.
            if (args.isChoice(0, "INFinity")) {
                kind.count.reset();
                return true;
            }
            kind.count = wholeIn(args, "count", 1, MaxSweepCount, client);
            return kind.count.has_value();
        case Command::InitiateContinuous: {
            const auto on = args.boolean(0);
            if (on)
                kind.continuous = *on;
            return on.has_value();
        }
        case Command::PowerStart:
            return readLevel(args, DbmField, PowerStartSpec, kind.powerStart, client);
        case Command::PowerStop:
            return readLevel(args, DbmField, PowerStopSpec, kind.powerStop, client);
        case Command::SweepPowerStep:
            return readLevel(args, DecibelField, PowerStepSpec, kind.powerStep, client);
        case Command::ListFrequency:
            return readList(args, MegahertzField, kind.listFrequencies);
        case Command::ListPower:
            return readList(args, DbmField, kind.listPowers);
        case Command::ListDwell: {
            // Dwells are held as whole milliseconds, not as page texts like the other two lists.
            // They too replace the old list only once all of them could be read.
            std::vector<std::int64_t> values;
            for (std::size_t i = 0; i < args.size(); ++i) {
                const auto value = args.whole(i, MillisecondField);
                if (!value)
                    return false;
                values.push_back(*value);
            }
            kind.listDwells = std::move(values);
            return true;
        }
        default:
            return false;
        }
    };
    // The order decides which error a client sees: a bad value is refused by read() first, and
    // only a good one gets as far as the conflict with a running sweep.
    if (read() && !sweepLocked(client))
        pages_.sweepKind = std::move(kind);
}

// Answers from the held settings, not from the sweep that is running or would be planned. Words go
// out in their short form, and numbers in the unit of the command, whatever unit the settings keep
// them in.
std::string Dispatcher::sweepKindQuery(Command command) const {
    const SweepKindSettings &kind = pages_.sweepKind;
    switch (command) {
    case Command::FrequencyMode:
        return kind.frequencyMode == FrequencyMode::Cw      ? "CW"
               : kind.frequencyMode == FrequencyMode::Sweep ? "SWE"
                                                            : "LIST";
    case Command::PowerMode:
        return kind.powerSweep ? "SWE" : "FIX";
    case Command::SweepSpacing:
        return kind.spacing == SweepSpacing::Linear ? "LIN" : "LOG";
    case Command::SweepShape:
        return kind.shape == SweepShape::Sawtooth ? "SAWT" : "TRI";
    case Command::SweepDirection:
        return kind.direction == SweepDirection::Up ? "UP" : "DOWN";
    case Command::SweepPoints:
        return std::to_string(kind.points.value_or(0)); // 0: by step
    case Command::SweepCount:
        // 1 also stands for no count held; sweepDefinition then takes the number of runs from
        // INIT:CONT.
        return std::to_string(kind.count.value_or(1));
    case Command::InitiateContinuous:
        return flagText(kind.continuous);
    case Command::PowerStart:
        return inUnit(kind.powerStart, 0);
    case Command::PowerStop:
        return inUnit(kind.powerStop, 0);
    case Command::SweepPowerStep:
        return inUnit(kind.powerStep, 0);
    case Command::ListFrequency:
        // Held in MHz as on the page, answered in Hz.
        return joined(kind.listFrequencies, MegahertzToHertz);
    case Command::ListPower:
        return joined(kind.listPowers, 0);
    case Command::ListDwell: {
        std::string text;
        // Held in milliseconds, answered in seconds: 250 goes out as a quarter of a second.
        for (const std::int64_t ms : kind.listDwells)
            text += (text.empty() ? "" : ",") + inUnit(std::to_string(ms), MillisecondsToSeconds);
        return text;
    }
    case Command::ListPoints:
        // The frequencies alone set the number of points; the powers and dwells may differ from it
        // until the sweep is started.
        return std::to_string(kind.listFrequencies.size());
    default:
        return {};
    }
}

// The fixed frequency of a level sweep: the one a client gave for the Manual page, else the one in
// the generator's status.
std::optional<long double> Dispatcher::cwHertz(ClientStatus &client) const {
    const control::ManualChange &manual = pages_.manual;
    if (manual.frequency) {
        // As the Manual page sent it: read into a double, times the unit in a double.
        const double value = static_cast<double>(numberOf(*manual.frequency));
        const std::int64_t millihertz =
            entry::toMillihertzThroughDouble(value, entry::unitFromIndex(manual.unitItem));
        // 12.5 with the MHz unit is 12500000000 mHz, and so 12500000 Hz here.
        return static_cast<long double>(millihertz) / MillihertzPerHertz;
    }
    const auto status = reading(client);
    if (!status)
        return std::nullopt;
    return static_cast<long double>(status->frequencyMillihertz) / MillihertzPerHertz;
}

// Joins the three separately held lists point by point. The frequencies set the count: the powers
// must match it, while the dwells may be missing, one for all, or one each. With 3 frequencies and
// 3 powers, 1 dwell fits and 2 raise a conflict. Empty lists agree with each other, so they pass
// here as a sweep without points.
std::optional<control::ListSweep> Dispatcher::listSweep(ClientStatus &client) const {
    const SweepKindSettings &kind = pages_.sweepKind;
    const std::size_t count = kind.listFrequencies.size();
    const auto mismatch = [&](std::string_view list, std::size_t size) {
        client.raise({error::SettingsConflict, "LIST:FREQ has " + std::to_string(count) +
                                                   " points, " + std::string(list) + " " +
                                                   std::to_string(size)});
    };
    // Must come before the loop, which indexes the powers by the place of the frequency.
    if (kind.listPowers.size() != count) {
        mismatch("LIST:POW", kind.listPowers.size());
        return std::nullopt;
    }
    // One dwell is every point's.
    if (kind.listDwells.size() > 1 && kind.listDwells.size() != count) {
        mismatch("LIST:DWEL", kind.listDwells.size());
        return std::nullopt;
    }
    control::ListSweep list;
    for (std::size_t i = 0; i < count; ++i) {
        control::ListPoint point;
        point.hertz = numberOf(kind.listFrequencies[i]) * HertzPerMegahertz;
        point.dbm = dbmOf(kind.listPowers[i]);
        // Without LIST:DWEL the point's own dwell stays unset, which leaves the page's time in the
        // definition. A single value is read at index 0 for each point.
        if (!kind.listDwells.empty())
            point.dwellMs = static_cast<int>(kind.listDwells[kind.listDwells.size() == 1 ? 0 : i]);
        list.points.push_back(point);
    }
    return list;
}

// The first kind that fits decides, in the order list, level, points, step. Settings of a later
// kind are then ignored: a list takes no notice of SWE:POIN or SWE:SPAC. An empty return means
// that there is nothing to plan.
std::optional<control::SweepDefinition> Dispatcher::sweepDefinition(ClientStatus &client) {
    const SweepKindSettings &kind = pages_.sweepKind;
    const control::SweepInputs &page = pages_.sweep;
    control::SweepDefinition definition;
    // A time that does not read as a whole number goes into the definition as 0; nothing is raised
    // for it here.
    definition.dwellMs = entry::readWholeNumber(page.time).value_or(0);
    definition.shape = kind.shape;
    definition.direction = kind.direction;
    // A count wins over INIT:CONT: it is what a client asks of each INIT.
    definition.runs = kind.count ? *kind.count : kind.continuous ? 0 : 1;
    if (kind.frequencyMode == FrequencyMode::List) {
        if (kind.powerSweep) {
            client.raise({error::SettingsConflict, "FREQ:MODE LIST with POW:MODE SWE"});
            return std::nullopt;
        }
        auto list = listSweep(client);
        if (!list)
            return std::nullopt;
        definition.what = std::move(*list);
    } else if (kind.powerSweep) {
        // Comes before the frequency sweeps, so POW:MODE SWE wins over FREQ:MODE SWE: the level
        // moves and the frequency stays at the manual one.
        const auto hertz = cwHertz(client);
        if (!hertz)
            return std::nullopt;
        definition.what = control::LevelSweep{*hertz, dbmOf(kind.powerStart), dbmOf(kind.powerStop),
                                              dbmOf(kind.powerStep)};
    } else if (kind.points) {
        // The page holds MHz, so a start of 10 becomes 10000000 Hz. The number of points takes the
        // place of the page's step, which is not passed on.
        definition.what = control::PointsSweep{numberOf(page.start) * HertzPerMegahertz,
                                               numberOf(page.stop) * HertzPerMegahertz,
                                               *kind.points, kind.spacing, dbmOf(page.power)};
    } else if (kind.spacing == SweepSpacing::Logarithmic) {
        // The page's step is a fixed distance, which cannot describe logarithmic spacing; only a
        // number of points can.
        client.raise({error::SettingsConflict, "SWE:SPAC LOG needs SWE:POIN"});
        return std::nullopt;
    } else {
        definition.what = control::StepSweep{page};
    }
    return definition;
}

// Checks in a fixed order, which decides the error a client gets: the generator, then whether a
// start is allowed, then whether there is anything to sweep. Under front-panel control INIT thus
// raises a conflict even in CW, where it would otherwise do nothing.
void Dispatcher::startSweep(ClientStatus &client) {
    if (!requireGenerator(client))
        return;
    if (!instrument_.sweepStartAllowed()) {
        client.raise({error::SettingsConflict, "front-panel control"});
        return;
    }
    const SweepKindSettings &kind = pages_.sweepKind;
    // A fixed frequency and power: nothing to sweep, and INIT does nothing, as an
    // instrument's trigger does in CW.
    if (kind.frequencyMode == FrequencyMode::Cw && !kind.powerSweep)
        return;
    // True only while each kind setting is at what the Sweep page itself does; a point count, a
    // downward run or INIT:CONT OFF is enough to go through the planner. A setting added to
    // SweepKindSettings needs a term here, or this path would start the sweep without it. planOf
    // in state_files.cpp makes the same test and has to stay in step.
    const bool pageSweep = kind.frequencyMode == FrequencyMode::Sweep && !kind.powerSweep &&
                           !kind.points && kind.spacing == SweepSpacing::Linear &&
                           kind.shape == SweepShape::Sawtooth &&
                           kind.direction == SweepDirection::Up && kind.continuous && !kind.count;
    bool started = false;
    if (pageSweep) {
        // The Sweep page's Start, as before there were other kinds.
        started = instrument_.startSweep(pages_.sweep);
    } else {
        // Stays empty when there is no definition or a conversion throws. The try covers reading
        // the held texts as well as planning, so a ConversionError from either becomes a settings
        // conflict and does not leave this method.
        std::optional<control::SweepPlanResult> result;
        try {
            if (const auto definition = sweepDefinition(client))
                result = control::planSweep(*definition);
        } catch (const entry::ConversionError &error) {
            client.raise({error::SettingsConflict, error.what()});
        }
        // Returns without raising anything more: the catch and the conflicts found by
        // sweepDefinition have already raised theirs.
        if (!result)
            return;
        if (const auto &refused = result->refused) {
            // A point out of range names the point; the sweep as a whole conflicts.
            client.raise({refused->point > 0 ? error::DataOutOfRange : error::SettingsConflict,
                          refused->message});
            return;
        }
        // Relies on planSweep giving a plan whenever it gives no refusal.
        started = instrument_.startPlan(*result->plan);
    }
    // Both paths meet here, so a sweep counts as one submission however it was started, and one
    // that did not start leaves the counter alone.
    if (started)
        ++submissions_; // its start point
    else
        client.raise({error::SettingsConflict, "the sweep cannot start now"});
}

} // namespace dds::scpi
