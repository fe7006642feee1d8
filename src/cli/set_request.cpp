// SPDX-License-Identifier: MIT
#include "cli/set_request.h"

#include "cli/exit_codes.h"
#include "cli/value_checks.h"
#include "entry/field_ranges.h"

#include <array>

namespace dds::cli {

namespace {

// Turns the typed arguments of a set command into the Manual page's inputs, and those inputs into
// reports. parseSet finds the frequency's unit in a small table, checks the values by a trial run
// of manualSet and records which settings were given. setReports uses those records to replace the
// missing settings by the generator's status before it runs manualSet again.
struct UnitChoice {
    std::string_view name;
    int item;
    entry::FrequencyUnit unit;
};

// The order counts twice: DefaultUnit is an index into this table, and the error text reads it
// backwards to list the largest unit first.
constexpr std::array<UnitChoice, 3> FrequencyUnits{{
    {"Hz", control::UnitItemHz, entry::FrequencyUnit::Hz},
    {"kHz", control::UnitItemKHz, entry::FrequencyUnit::kHz},
    {"MHz", control::UnitItemMHz, entry::FrequencyUnit::MHz},
}};

// A number without a unit is in MHz, the unit the window starts with.
constexpr std::size_t DefaultUnit = 2;

const ValueSpec PowerSpec{"power", entry::ranges::power, "dBm"};

// The range depends on the unit, so the spec is built for the unit typed and, in an error, for
// each of the three.
ValueSpec frequencySpec(const UnitChoice &unit) {
    return {"frequency", entry::manualFrequencyRange(unit.unit), std::string(unit.name)};
}

// The unit typed after the frequency; a unit that is none of the three is refused with the
// range in each of them.
const UnitChoice *frequencyUnitOf(const std::string &typed) {
    const Quantity quantity = splitUnit(typed);
    if (quantity.unit.empty())
        return &FrequencyUnits[DefaultUnit];
    // The pointer returned stays valid, as the table has static storage.
    for (const UnitChoice &choice : FrequencyUnits) {
        if (sameUnit(quantity.unit, choice.name))
            return &choice;
    }
    std::string allowed;
    // The first range gets no separator, the last " or " and the middle one a comma.
    for (auto choice = FrequencyUnits.rbegin(); choice != FrequencyUnits.rend(); ++choice)
        allowed += (allowed.empty()                       ? ""
                    : choice + 1 == FrequencyUnits.rend() ? " or "
                                                          : ", ") +
                   rangeText(frequencySpec(*choice));
    throw BadInput("frequency '" + typed + "' has a wrong unit (allowed: " + allowed + ")");
}

// The index of the matching word is the item number, so the arrays below must keep the page's item
// order.
template <std::size_t N>
int choose(const std::string &name, const std::string &typed,
           const std::array<std::string_view, N> &words) {
    for (std::size_t i = 0; i < N; ++i) {
        if (sameUnit(typed, words[i]))
            return static_cast<int>(i);
    }
    std::string allowed;
    for (std::size_t i = 0; i < N; ++i)
        allowed += (i == 0 ? "" : i + 1 == N ? " or " : ", ") + std::string(words[i]);
    throw BadInput(name + " '" + typed + "' is not " + allowed);
}

// Must agree with setReports, which writes 1 for an external clock and 0 otherwise.
constexpr std::array<std::string_view, 2> ClockWords{"internal", "external"};
// Likewise 0 for software and 1 for the front panel.
constexpr std::array<std::string_view, 2> ControlWords{"software", "panel"};

} // namespace

// Throws BadInput at the first value that cannot be used, so a returned request has passed the
// page's own checks.
SetRequest parseSet(const std::string &frequency, const std::optional<std::string> &power,
                    const std::optional<std::string> &clock,
                    const std::optional<std::string> &control) {
    SetRequest request;
    control::ManualInputs &inputs = request.inputs;

    const UnitChoice *unit = frequencyUnitOf(frequency);
    const PendingValue freq = pendingValue(frequency, frequencySpec(*unit), {unit->name});
    inputs.frequency = freq.number;
    inputs.unitItem = unit->item;

    // The inputs hold a value even for a setting left out, so a separate flag must tell a typed
    // value from a default.
    request.powerGiven = power.has_value();
    std::optional<PendingValue> level;
    if (power) {
        level = pendingValue(*power, PowerSpec, {"dBm"});
        inputs.power = level->number;
    }
    request.clockGiven = clock.has_value();
    if (clock)
        inputs.clockSourceItem = choose("--clock", *clock, ClockWords);
    request.controlGiven = control.has_value();
    if (control)
        inputs.controlItem = choose("--control", *control, ControlWords);

    // A trial run for its verdicts only; the reports are built later, once a status may be at
    // hand.
    const control::ManualResult result = control::manualSet(inputs);
    requireAccepted(result.frequency, freq);
    if (level)
        requireAccepted(result.power, *level);
    if (result.error)
        throw BadInput(*result.error);
    return request;
}

// Works on a copy of the inputs, so the request can be used again with another status. Without a
// status, settings left out keep the defaults of the inputs.
std::vector<protocol::OutputReport> setReports(const SetRequest &request,
                                               const protocol::StatusReading *current) {
    control::ManualInputs inputs = request.inputs;
    if (current && !request.clockGiven)
        inputs.clockSourceItem = current->externalClock ? 1 : 0;
    if (current && !request.controlGiven)
        inputs.controlItem = current->frontPanelControl ? 1 : 0;

    std::vector<protocol::OutputReport> reports = control::manualSet(inputs).reports;
    // The reported power is written into the finished report in microwatts, as the generator gave
    // it, which avoids a rounding trip through dBm.
    if (current && !request.powerGiven) {
        for (protocol::OutputReport &report : reports) {
            // The offset holds for output reports; in a report with another code the same bytes
            // would mean something else.
            if (report[protocol::layout::CodeOffset] == protocol::CMD_OUTPUT)
                protocol::writeLittleEndian(report, protocol::layout::OutputPowerOffset,
                                            protocol::layout::PowerBytes, current->powerMicrowatts);
        }
    }
    return reports;
}

} // namespace dds::cli
