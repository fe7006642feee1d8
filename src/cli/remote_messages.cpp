// SPDX-License-Identifier: MIT
#include "cli/remote_messages.h"

#include "cli/exit_codes.h"
#include "control/page_common.h"
#include "control/page_fields.h"
#include "entry/ascii_text.h"
#include "entry/frequency_units.h"
#include "entry/number_text.h"
#include "entry/power_units.h"
#include "protocol/pll_values.h"
#include "scpi/response_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <type_traits>
#include <variant>

namespace dds::cli {

namespace {

// Fills an APPL parameter the change leaves out. manualMessage also compares with it to find the
// trailing parameters it can drop.
constexpr std::string_view Keep = "KEEP";

// The SCPI suffix of a frequency unit item; a bare number would be Hz.
std::string frequencySuffix(int unitItem) {
    // The name goes in capitals, as the MHZ written out in the other messages; unitItem is the
    // index of the page's unit list.
    return entry::upperAscii(entry::unitInfo(entry::unitFromIndex(unitItem)).name);
}

// The shortest text that reads back to the same number, with '.'.
template <typename T> std::string shortestText(T value) {
    // to_chars ignores the locale, so no decimal comma can slip into a message, and it writes no
    // terminating null, hence the string built up to `end`. The shortest form may carry an
    // exponent: a double of 10000000 becomes "1e+07". 64 characters hold the shortest text of a
    // double, so "0" is only the answer to a failed conversion.
    std::array<char, 64> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return ec == std::errc{} ? std::string(buffer.data(), end) : std::string("0");
}

// Hz to the millihertz, exactly: "12500000.001".
std::string millihertzText(std::int64_t millihertz) {
    // Integer arithmetic throughout, so no digit is rounded. 12500000001 leaves the remainder 1,
    // padded to "001", and the quotient 12500000; without the padding it would read as a tenth of
    // a hertz. The value must not be negative, since the sign of the remainder would upset the
    // padding.
    std::string fraction = std::to_string(millihertz % 1000);
    fraction.insert(0, 3 - fraction.size(), '0');
    return std::to_string(millihertz / 1000) + "." + fraction;
}

// A shape other than Triangle goes out as a sawtooth.
std::string shapeMessage(control::SweepShape shape) {
    return shape == control::SweepShape::Triangle ? "SWE:SHAP TRI" : "SWE:SHAP SAWT";
}

// A direction other than Down goes out as up.
std::string directionMessage(control::SweepDirection direction) {
    return direction == control::SweepDirection::Down ? "SWE:DIR DOWN" : "SWE:DIR UP";
}

// 0 runs means a sweep without end. Both settings go out in either case, so that neither keeps a
// value from an earlier sweep: 3 runs give INIT:CONT OFF and SWE:COUN 3, 0 runs give INIT:CONT ON
// and SWE:COUN INF.
std::vector<std::string> runsMessages(int runs) {
    return {runs == 0 ? "INIT:CONT ON" : "INIT:CONT OFF",
            runs == 0 ? "SWE:COUN INF" : "SWE:COUN " + std::to_string(runs)};
}

// The points the plan sends in order, the first `count` of them (at most all of a sweep
// that ends).
std::vector<control::PlannedPoint> firstPoints(const control::SweepPlan &plan, std::size_t count) {
    // A plan without a planned count leaves `count` as asked; otherwise the smaller of the two
    // holds.
    if (const std::optional<std::size_t> planned = control::plannedPointCount(plan))
        count = std::min(count, *planned);
    std::vector<control::PlannedPoint> points;
    // The cycle repeats until the count is reached: 10 points of a cycle of 4 are two whole cycles
    // and then its first two points. The cycle must hold a point whenever count is above 0, as its
    // size is the divisor.
    for (std::size_t i = 0; i < count; ++i)
        points.push_back(plan.cycle[i % plan.cycle.size()]);
    return points;
}

// The first `count` points of the page's own sweep, from the page's Start and ticks, however
// many a run has.
std::vector<control::PlannedPoint> pagePoints(const control::SweepInputs &fields,
                                              std::size_t count) {
    // Walks the page's sweep as it would run, each tick computed from the frequency before it. A
    // start without a point or an interval gives an empty list, and a tick without a point ends
    // the list short of `count`.
    const control::SweepStartResult start = control::sweepStart(fields);
    std::vector<control::PlannedPoint> points;
    if (!start.point || !start.interval)
        return points;
    const std::int32_t microwatts = control::detail::powerMicrowatts(fields.power);
    std::optional<control::SweepPoint> point = start.point;
    while (point && points.size() < count) {
        // Power and interval are read once and are the same for every point; only the frequency,
        // converted from MHz, and the report change from tick to tick.
        points.push_back({entry::toMillihertz(static_cast<long double>(point->frequency),
                                              entry::FrequencyUnit::MHz),
                          microwatts, *start.interval, point->report});
        point = control::sweepTick(point->frequency, fields).point;
    }
    return points;
}

// A refused plan and a plan with an empty cycle both become BadInput, so the caller can use the
// cycle without checking it.
control::SweepPlan plannedOrRefused(const control::SweepDefinition &definition) {
    control::SweepPlanResult planned = control::planSweep(definition);
    if (!planned.plan || planned.plan->cycle.empty())
        throw BadInput("--connect: " +
                       (planned.refused ? planned.refused->message : "the sweep has no points"));
    return std::move(*planned.plan);
}

// A sweep as the list of its points, each with its dwell: the points before shape and
// direction, which the server applies with the runs as here; a count as its first points
// in the order they go out, one run.
std::vector<std::string> listMessages(const SweepRun &run) {
    // `settings` is what the server is told, `base` what the points are planned from. Planning
    // with the run's own shape and direction would apply them twice, here and at the server: a
    // downward sweep is listed upwards and sent with SWE:DIR DOWN.
    control::SweepDefinition settings = run.definition;
    control::SweepDefinition base = run.definition;
    base.shape = control::SweepShape::Sawtooth;
    base.direction = control::SweepDirection::Up;
    base.runs = 0;
    std::vector<control::PlannedPoint> points;
    if (run.count) {
        // Checked before a point is built, so that an excessive count costs no memory.
        if (*run.count > static_cast<long long>(control::MaxSweepPoints))
            throw BadInput("--count goes up to " + std::to_string(control::MaxSweepPoints) +
                           " points with --connect");
        const auto count = static_cast<std::size_t>(*run.count);
        // Without a plan the run must be the page's own sweep; std::get throws for another kind.
        points = run.plan
                     ? firstPoints(*run.plan, count)
                     : pagePoints(std::get<control::StepSweep>(run.definition.what).fields, count);
        // These points already stand in the order they go out, turns and repeats included, so the
        // server must play them once, upwards, as a sawtooth.
        settings = base;
        settings.runs = 1;
    } else {
        points = plannedOrRefused(base).cycle;
    }
    std::string frequencies = "LIST:FREQ ";
    std::string powers = "LIST:POW ";
    std::string dwells = "LIST:DWEL ";
    // The three lists are built in one pass because they belong together by position: the third
    // frequency goes with the third power and the third dwell.
    for (std::size_t i = 0; i < points.size(); ++i) {
        const std::string comma = i == 0 ? "" : ",";
        frequencies += comma + millihertzText(points[i].millihertz);
        powers += comma + listPowerText(points[i].microwatts);
        dwells += comma + std::to_string(points[i].dwellMs) + "MS";
    }
    std::vector<std::string> messages{"FREQ:MODE LIST", "POW:MODE FIX",
                                      shapeMessage(settings.shape),
                                      directionMessage(settings.direction)};
    for (std::string &message : runsMessages(settings.runs))
        messages.push_back(std::move(message));
    messages.push_back(frequencies);
    messages.push_back(powers);
    messages.push_back(dwells);
    return messages;
}

} // namespace

// A shift of 0 keeps the value and changes only its writing. The page's text is read with the
// decimal separator in force at the time of the call.
std::string scpiNumber(std::string_view pageText) {
    return scpi::shiftedText(pageText, 0, entry::currentDecimalSeparator());
}

// The parameters are positional: frequency, power, clock source, control. A change of the control
// alone gives "APPL KEEP,KEEP,KEEP,PAN", a change of the frequency alone to "5." in MHz gives
// "APPL 5MHZ".
std::string manualMessage(const control::ManualChange &change) {
    std::vector<std::string> parameters{
        change.frequency ? scpiNumber(*change.frequency) + frequencySuffix(change.unitItem)
                         : std::string(Keep),
        change.power ? scpiNumber(*change.power) : std::string(Keep),
        !change.clockSourceItem                             ? std::string(Keep)
        : *change.clockSourceItem == control::ExternalClock ? "EXT"
                                                            : "INT",
        !change.controlItem                                 ? std::string(Keep)
        : *change.controlItem == control::FrontPanelControl ? "PAN"
                                                            : "SOFT",
    };
    // Only KEEPs at the end can go, as one in the middle holds the place of what follows. The
    // first parameter stays even when it is KEEP, so the message is not left without one.
    while (parameters.size() > 1 && parameters.back() == Keep)
        parameters.pop_back();
    std::string message = "APPL ";
    for (std::size_t i = 0; i < parameters.size(); ++i)
        message += (i == 0 ? "" : ",") + parameters[i];
    return message;
}

// Frequency and power alternate, preset by preset: 10 and -3, then 20 and 0, give "PRES:DATA
// 10MHZ,-3,20MHZ,0".
std::string presetsMessage(const control::PresetsInputs &inputs) {
    std::string message = "PRES:DATA ";
    for (std::size_t i = 0; i < inputs.presets.size(); ++i)
        message += (i == 0 ? "" : ",") + scpiNumber(inputs.presets[i].frequency) + "MHZ," +
                   scpiNumber(inputs.presets[i].power);
    return message;
}

// A comma follows each value, the last one too, because the state comes after it.
std::string correctionMessage(const control::CorrectionInputs &inputs) {
    std::string message = "POW:CORR:DATA ";
    for (const std::string &value : inputs.values)
        message += scpiNumber(value) + ",";
    return message + (inputs.correctionOn ? "ON" : "OFF");
}

// Item 0, and a negative item, is the multiplier switched off; from 1 on the offset turns the item
// into the factor. Pump and clock items go as the microamps and megahertz they select, not as list
// positions.
std::string pllMessage(const control::PllInputs &inputs) {
    const std::string multiplier =
        inputs.multiplierItem <= 0
            ? "OFF"
            : std::to_string(inputs.multiplierItem + control::MultiplierItemOffset);
    return "PLL:DATA " + multiplier + "," +
           std::to_string(protocol::chargePumpMicroamps(inputs.pumpItem)) + "," +
           std::to_string(protocol::sampleClockMegahertz(inputs.sampleClockItem)) + "MHZ";
}

// The last branch takes whatever the three tests before it leave, so a page type added to
// PageInputs needs a branch of its own ahead of it.
std::string pageMessage(const PageInputs &inputs) {
    return std::visit(
        [](const auto &page) -> std::string {
            using Page = std::decay_t<decltype(page)>;
            if constexpr (std::is_same_v<Page, control::ManualChange>)
                return manualMessage(page);
            else if constexpr (std::is_same_v<Page, control::PresetsInputs>)
                return presetsMessage(page);
            else if constexpr (std::is_same_v<Page, control::CorrectionInputs>)
                return correctionMessage(page);
            else
                return pllMessage(page);
        },
        inputs);
}

// The text is tried out as the server would read it, to a double, to microwatts and truncated, and
// the first candidate that is in range and returns the same integer wins. For 10000 microwatts the
// middle, 10000.5, is about 10.0002 dBm; where the range ends at 10 dBm it is passed over and the
// offset 0.0 gives "10".
std::string listPowerText(std::int32_t microwatts) {
    // The middle of the microwatt first, which no rounding moves off it; then others, for an
    // end of the range (10 dBm).
    const control::FieldSpec power = control::page_fields::sweepPower();
    for (const double offset : {0.5, 0.0, 0.25, 0.75}) {
        const std::string text =
            shortestText(static_cast<double>(entry::MicrowattsToDbm(microwatts + offset)));
        const double read = static_cast<double>(entry::StrToFloat(text));
        if (read >= power.range.min && read <= power.range.max &&
            entry::truncateToInt64(entry::DbmToMicrowatts(read)) == microwatts)
            return text;
    }
    // No candidate passed: the plain conversion goes out, without the check of range and reading
    // back.
    return shortestText(static_cast<double>(entry::MicrowattsToDbm(microwatts)));
}

// The kinds the server has no settings for, and every counted run, are handed to listMessages
// first; the rest is either a sweep by points or the page's own.
std::vector<std::string> sweepMessages(const SweepRun &run) {
    const control::SweepDefinition &definition = run.definition;
    if (run.count || std::holds_alternative<control::LevelSweep>(definition.what) ||
        std::holds_alternative<control::ListSweep>(definition.what))
        return listMessages(run);
    std::vector<std::string> messages{"FREQ:MODE SWE", "POW:MODE FIX",
                                      shapeMessage(definition.shape),
                                      directionMessage(definition.direction)};
    for (std::string &message : runsMessages(definition.runs))
        messages.push_back(std::move(message));
    // These values are numbers, so they are written by shortestText in hertz, whereas the page's
    // sweep below sends its texts through scpiNumber in megahertz.
    if (const auto *points = std::get_if<control::PointsSweep>(&definition.what)) {
        messages.push_back("SWE:DWEL " + std::to_string(definition.dwellMs) + "MS");
        messages.push_back("SWE:POW " + shortestText(points->dbm));
        messages.push_back("FREQ:STAR " + shortestText(points->startHz) + "HZ");
        messages.push_back("FREQ:STOP " + shortestText(points->stopHz) + "HZ");
        messages.push_back(points->spacing == control::SweepSpacing::Logarithmic ? "SWE:SPAC LOG"
                                                                                 : "SWE:SPAC LIN");
        // Sent last for the same reason as SWE:STEP below: it overrides a step set earlier.
        messages.push_back("SWE:POIN " + std::to_string(points->points));
        return messages;
    }
    // std::get throws if another kind of sweep gets this far, so a new kind has to be handled
    // above.
    const control::SweepInputs &page = std::get<control::StepSweep>(definition.what).fields;
    messages.push_back("SWE:DWEL " + scpiNumber(page.time) + "MS");
    messages.push_back("SWE:POW " + scpiNumber(page.power));
    messages.push_back("FREQ:STAR " + scpiNumber(page.start) + "MHZ");
    messages.push_back("FREQ:STOP " + scpiNumber(page.stop) + "MHZ");
    messages.push_back("SWE:SPAC LIN");
    // After SWE:POIN, if any: the last of the two says how the sweep steps.
    messages.push_back("SWE:STEP " + scpiNumber(page.step) + "MHZ");
    return messages;
}

} // namespace dds::cli
