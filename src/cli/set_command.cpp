// SPDX-License-Identifier: MIT
#include "cli/set_command.h"

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/generator_link.h"
#include "cli/output.h"
#include "cli/value_checks.h"
#include "control/page_fields.h"
#include "entry/frequency_units.h"

#include <array>

namespace dds::cli {

namespace {

// A number without a unit is in MHz, the unit the window starts with.
constexpr entry::FrequencyUnit DefaultUnit = entry::FrequencyUnit::MHz;

// The unit typed after the frequency; a unit that is none of the list's is refused with the
// range in each of them, largest unit first.
const entry::FrequencyUnitInfo &frequencyUnitOf(const std::string &typed) {
    // Only the unit is judged here; whether the number is valid and in range is left to parseSet.
    // A bare "12.5" has an empty unit and is taken as MHz.
    const Quantity quantity = splitUnit(typed);
    if (quantity.unit.empty())
        return entry::unitInfo(DefaultUnit);
    if (const entry::FrequencyUnitInfo *unit = entry::unitNamed(quantity.unit))
        return *unit;
    // Walks the table backwards and joins the ranges: nothing before the first, " or " before the
    // last, ", " between. Three units give "A, B or C". Each range is that of the field in its own
    // unit, so the user sees limits that can be typed as they stand.
    std::string allowed;
    const auto &units = entry::FrequencyUnits;
    for (auto unit = units.rbegin(); unit != units.rend(); ++unit)
        allowed += (allowed.empty()            ? ""
                    : unit + 1 == units.rend() ? " or "
                                               : ", ") +
                   allowedText(control::page_fields::manualFrequency(unit->unit));
    throw BadInput("frequency '" + typed + "' has a wrong unit (allowed: " + allowed + ")");
}

// Returns the position of the matching word, which is used directly as the item number. A word
// that matches none is refused with the full list, as in "--clock 'foo' is not internal or
// external".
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

// Words in item order.
constexpr std::array<std::string_view, 2> ClockWords{"internal", "external"};
// "software" is item 0 and "panel" item 1; reordering the words would change what is sent.
constexpr std::array<std::string_view, 2> ControlWords{"software", "panel"};

} // namespace

// Fills the change from the typed texts and keeps each number's text in `values`, so that a
// refusal can quote what the user typed. Settings left out stay unset in the change, which is how
// later steps know to take them from the status.
SetRequest parseSet(const std::string &frequency, const std::optional<std::string> &power,
                    const std::optional<std::string> &clock,
                    const std::optional<std::string> &control) {
    SetRequest request;
    control::ManualChange &change = request.change;
    std::vector<TypedValue> values;

    // The unit has to be known first, because the field's limits depend on it.
    const entry::FrequencyUnitInfo &unit = frequencyUnitOf(frequency);
    const control::FieldSpec frequencySpec = control::page_fields::manualFrequency(unit.unit);
    values.push_back(
        typedValue(control::ManualFrequencyIndex, frequencySpec.name, frequency, frequencySpec));
    // The number stays in the typed unit and unitItem tells which one that is: 12500kHz is kept as
    // 12500 with the kHz item. The two must be set together.
    change.frequency = values.back().number;
    change.unitItem = unit.item;

    if (power) {
        const control::FieldSpec powerSpec = control::page_fields::manualPower();
        values.push_back(typedValue(control::ManualPowerIndex, powerSpec.name, *power, powerSpec));
        change.power = values.back().number;
    }
    if (clock)
        change.clockSourceItem = choose("--clock", *clock, ClockWords);
    if (control)
        change.controlItem = choose("--control", *control, ControlWords);

    // Checked before the generator is asked anything: the status only fills what is left out.
    const control::ManualChangeResult result = control::manualSet(change, nullptr);
    // Refused fields are reported first, as they can be tied to a typed value; result.error covers
    // what is left.
    requireAccepted(values, result.refused);
    if (result.error)
        throw BadInput(*result.error);
    return request;
}

// Only the reports are taken from the result. Refusals are not looked at here, so the request
// should come from parseSet, which has already thrown on them.
std::vector<protocol::OutputReport> setReports(const SetRequest &request,
                                               const protocol::StatusReading *current) {
    return control::manualSet(request.change, current).reports;
}

namespace {

// The Manual page's Set. Settings left out are first read from the generator's status.
int runSet(const Invocation &invocation) {
    // at(0) relies on the command's minimum of one positional value, set in setCommand.
    const std::vector<std::string> values = invocation.positionalValues();
    const std::optional<std::string> power =
        values.size() > 1 ? std::optional<std::string>(values[1]) : std::nullopt;
    const SetRequest request =
        parseSet(values.at(0), power, invocation.value("clock"), invocation.value("control"));
    const control::ManualChange &change = request.change;

    auto link = openLink(invocation);
    if (!link)
        return link.error().exitCode;
    std::optional<protocol::StatusReading> current;
    // The link decides whether a status is needed, and one is read only then. If it cannot be
    // read, nothing is sent; the text passed along tells the user how to do without it.
    if ((*link)->needsStatusFor(change)) {
        const auto status =
            (*link)->status(QStringLiteral("give POWER, --clock and --control to set without it"));
        if (!status)
            return status.error().exitCode;
        current = *status;
    }
    // Only a warning: the setting is sent all the same. It is skipped when --control was given,
    // since the user has then chosen the mode, and when no status was read, since the present mode
    // is then unknown.
    if (current && !change.controlItem && current->frontPanelControl)
        complain(QStringLiteral("set: %1 is under front-panel control and ignores the output "
                                "setting; add --control software to take control")
                     .arg((*link)->who()));
    const protocol::StatusReading *from = current ? &*current : nullptr;
    // The change goes to the link together with the reports built from it. `from` is null when no
    // status was needed.
    return exitCodeOf((*link)->send({{change, control::manualSet(change, from)}}));
}

} // namespace

// The bounds 1 and 2 make FREQ required and POWER optional; runSet depends on them when it indexes
// the values.
CommandSpec setCommand() {
    return {
        QStringLiteral("set"),
        QStringLiteral("Set frequency, power, clock source and control mode."),
        QStringLiteral(
            "Sends what the Manual settings page's Set sends: control mode, clock source, then "
            "the output frequency and power. A setting left out keeps what the generator "
            "reports. Example: dds-ctl set 12.5MHz 5dBm --clock internal"),
        {
            {QStringLiteral("FREQ"),
             QStringLiteral("Output frequency, 1 to 200 MHz, with the unit Hz, kHz or MHz (no "
                            "unit: MHz): 12.5MHz, 12500kHz, 12500000Hz."),
             {}},
            {QStringLiteral("POWER"), QStringLiteral("Output power, -25 to 10 dBm (5dBm, -10)."),
             QStringLiteral("[POWER]")},
        },
        1,
        2,
        {
            {QStringLiteral("clock"), QStringLiteral("Clock source: internal or external."),
             QStringLiteral("SOURCE")},
            {QStringLiteral("control"),
             QStringLiteral("Control mode: software (this program) or panel (the generator's "
                            "front panel)."),
             QStringLiteral("MODE")},
        },
        runSet,
        true,
    };
}

} // namespace dds::cli
