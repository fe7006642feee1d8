// SPDX-License-Identifier: MIT
#include "scpi/register_setup.h"

#include "control/manual_page.h"
#include "entry/frequency_units.h"
#include "entry/number_text.h"
#include "entry/power_units.h"
#include "scpi/response_text.h"
#include "setup/number_fields.h"
#include "setup/plan_texts.h"
#include "setup/setup_reader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <vector>

namespace dds::scpi {

namespace {

constexpr long double HertzPerMegahertz = 1e6L;
constexpr long double MillihertzPerHertz = 1000.0L;
constexpr int MillihertzDigitsOfMegahertz = 9;
// Enough decimals for any microwatt of the power range to come back exactly.
constexpr int MinPowerDecimals = 2;
constexpr int MaxPowerDecimals = 9;

// The pages hold numbers with the locale's separator; responses give '.'.
std::string withLocaleSeparator(std::string text) {
    for (char &c : text)
        if (c == '.')
            c = entry::currentDecimalSeparator();
    return text;
}

std::string fixedText(long double value, int decimals) {
    std::array<char, 64> buffer{};
    const auto [end, ec] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), static_cast<double>(value),
                      std::chars_format::fixed, decimals);
    if (ec != std::errc{})
        return "0";
    return withLocaleSeparator(std::string(buffer.data(), end));
}

// Millihertz as MHz, exactly: 12500000000 gives "12.5".
std::string megahertzText(std::uint64_t millihertz) {
    std::string digits = std::to_string(millihertz);
    if (digits.size() <= MillihertzDigitsOfMegahertz)
        digits.insert(0, MillihertzDigitsOfMegahertz + 1 - digits.size(), '0');
    std::string text = digits.substr(0, digits.size() - MillihertzDigitsOfMegahertz);
    std::string fraction = digits.substr(digits.size() - MillihertzDigitsOfMegahertz);
    fraction.erase(fraction.find_last_not_of('0') + 1);
    if (!fraction.empty())
        text += entry::currentDecimalSeparator() + fraction;
    return text;
}

// The frequency a Manual Set would send now: as a client gave it (read as the page reads
// it), else as reported.
std::optional<std::uint64_t> cwMillihertz(const control::ManualChange &manual,
                                          const protocol::StatusReading *status) {
    if (manual.frequency) {
        if (!entry::isNumberText(*manual.frequency))
            return std::nullopt;
        const double value = static_cast<double>(entry::StrToFloat(*manual.frequency));
        const std::int64_t millihertz =
            entry::toMillihertzThroughDouble(value, entry::unitFromIndex(manual.unitItem));
        if (millihertz <= 0)
            return std::nullopt;
        return static_cast<std::uint64_t>(millihertz);
    }
    if (status)
        return status->frequencyMillihertz;
    return std::nullopt;
}

// The Manual page whole. Texts for the reported values are chosen so that the page sends
// what a Set would send now, to the millihertz and the microwatt.
std::optional<control::ManualInputs> manualOf(const control::ManualChange &change,
                                              const protocol::StatusReading *status) {
    if (change.needsStatus() && !status)
        return std::nullopt;
    control::ManualInputs inputs;
    inputs.clockSourceItem = change.clockSourceItem.value_or(
        status && status->externalClock ? control::ExternalClock : control::InternalClock);
    inputs.controlItem =
        change.controlItem.value_or(status && status->frontPanelControl ? control::FrontPanelControl
                                                                        : control::SoftwareControl);

    std::vector<std::pair<std::string, int>> frequencies;
    if (change.frequency) {
        frequencies.emplace_back(*change.frequency, change.unitItem);
    } else {
        // In Hz to the millihertz; the page truncates through a double, so half a millihertz
        // more when the plain text falls just short.
        const std::string hertz = withLocaleSeparator(hertzText(status->frequencyMillihertz));
        frequencies.emplace_back(hertz, control::UnitItemHz);
        frequencies.emplace_back(hertz + "5", control::UnitItemHz);
    }
    std::vector<std::string> powers;
    if (change.power) {
        powers.push_back(*change.power);
    } else {
        // The page truncates the microwatts: the middle of the microwatt first.
        for (const double microwatts :
             {status->powerMicrowatts + 0.5, 1.0 * status->powerMicrowatts})
            for (int decimals = MinPowerDecimals; decimals <= MaxPowerDecimals; ++decimals)
                powers.push_back(fixedText(entry::MicrowattsToDbm(microwatts), decimals));
    }

    const control::ManualChangeResult expected = control::manualSet(change, status);
    if (expected.refused || expected.error)
        return std::nullopt;
    for (const auto &[frequency, unitItem] : frequencies) {
        for (const std::string &power : powers) {
            inputs.frequency = frequency;
            inputs.unitItem = unitItem;
            inputs.power = power;
            const control::ManualResult result = control::manualSet(inputs);
            if (!result.refused && !result.error && result.reports == expected.reports)
                return inputs;
        }
    }
    return std::nullopt;
}

// What INITiate would sweep beyond the Sweep page's own, where a plan can say it.
std::optional<control::SweepDefinition> planOf(const PageSettings &pages,
                                               const protocol::StatusReading *status) {
    const SweepKindSettings &kind = pages.sweepKind;
    // The registers hold the page's texts; a file's have '.'.
    const auto file = [](const std::string &text) { return setup::swapSeparator(text); };
    setup::PlanTexts plan;
    plan.shape = kind.shape;
    plan.direction = kind.direction;
    plan.runs = std::to_string(kind.count ? *kind.count : kind.continuous ? 0 : 1);
    if (kind.frequencyMode == FrequencyMode::List) {
        const std::size_t count = kind.listFrequencies.size();
        if (kind.powerSweep || kind.listPowers.size() != count ||
            (kind.listDwells.size() > 1 && kind.listDwells.size() != count))
            return std::nullopt;
        setup::ListTexts list;
        for (std::size_t i = 0; i < count; ++i) {
            setup::ListPointTexts point{file(kind.listFrequencies[i]), file(kind.listPowers[i]),
                                        std::nullopt};
            if (!kind.listDwells.empty())
                point.dwell = std::to_string(kind.listDwells[kind.listDwells.size() == 1 ? 0 : i]);
            list.points.push_back(std::move(point));
        }
        plan.what = std::move(list);
    } else if (kind.powerSweep) {
        const auto millihertz = cwMillihertz(pages.manual, status);
        if (!millihertz)
            return std::nullopt;
        plan.what = setup::LevelTexts{file(megahertzText(*millihertz)), file(kind.powerStart),
                                      file(kind.powerStop), file(kind.powerStep)};
    } else if (kind.frequencyMode == FrequencyMode::Cw) {
        return std::nullopt;
    } else if (kind.points) {
        plan.what = setup::PointsTexts{std::to_string(*kind.points), kind.spacing};
    } else if (kind.spacing == control::SweepSpacing::Logarithmic) {
        return std::nullopt;
    } else {
        plan.what = setup::StepTexts{};
    }
    auto definition = setup::planOf(plan, pages.sweep);
    if (definition && control::isPageSweep(*definition))
        return std::nullopt;
    return definition;
}

SweepKindSettings kindOf(const setup::SweepSetup &sweep) {
    SweepKindSettings kind;
    if (!sweep.plan)
        return kind;
    const control::SweepDefinition &plan = *sweep.plan;
    // The registers hold the page's texts, from the file's.
    const setup::PlanTexts texts = setup::planTexts(plan);
    const auto page = [](const std::string &text) { return setup::swapSeparator(text); };
    kind.shape = plan.shape;
    kind.direction = plan.direction;
    // One run is INIT:CONT OFF; more are SWE:COUN.
    if (plan.runs == 1)
        kind.continuous = false;
    else if (plan.runs > 1)
        kind.count = plan.runs;
    if (const auto *points = std::get_if<control::PointsSweep>(&plan.what)) {
        kind.points = points->points;
        kind.spacing = points->spacing;
    } else if (const auto *level = std::get_if<setup::LevelTexts>(&texts.what)) {
        kind.frequencyMode = FrequencyMode::Cw;
        kind.powerSweep = true;
        kind.powerStart = page(level->start);
        kind.powerStop = page(level->stop);
        kind.powerStep = page(level->step);
    } else if (const auto *list = std::get_if<control::ListSweep>(&plan.what)) {
        kind.frequencyMode = FrequencyMode::List;
        bool dwells = false;
        for (const setup::ListPointTexts &point : std::get<setup::ListTexts>(texts.what).points) {
            kind.listFrequencies.push_back(page(point.frequency));
            kind.listPowers.push_back(page(point.power));
            dwells = dwells || point.dwell.has_value();
        }
        // A row without a dwell takes the page's time, as the setup's sweep does; one
        // dwell for every row is LIST:DWEL's single value.
        if (dwells)
            for (const control::ListPoint &point : list->points)
                kind.listDwells.push_back(point.dwellMs.value_or(plan.dwellMs));
        if (kind.listDwells.size() > 1 &&
            std::all_of(kind.listDwells.begin(), kind.listDwells.end(),
                        [&](std::int64_t ms) { return ms == kind.listDwells.front(); }))
            kind.listDwells.resize(1);
    }
    return kind;
}

// A number the server holds as a page holds it (checked when it was set).
long double numberOf(const std::string &text) {
    return entry::StrToFloat(text);
}

double dbmOf(const std::string &text) {
    return static_cast<double>(numberOf(text));
}

// The frequency a client gave with FREQ, else the one the generator reports.
dds::Result<long double, Error> cwHertz(const control::ManualChange &manual,
                                        const protocol::StatusReading *status) {
    if (manual.frequency) {
        // As the Manual page sent it: read into a double, times the unit in a double.
        const double value = static_cast<double>(numberOf(*manual.frequency));
        const std::int64_t millihertz =
            entry::toMillihertzThroughDouble(value, entry::unitFromIndex(manual.unitItem));
        return static_cast<long double>(millihertz) / MillihertzPerHertz;
    }
    if (!status)
        return dds::Refused{Error{error::DataStale, "no status report yet"}};
    return static_cast<long double>(status->frequencyMillihertz) / MillihertzPerHertz;
}

dds::Result<control::ListSweep, Error> listSweep(const SweepKindSettings &kind) {
    const std::size_t count = kind.listFrequencies.size();
    const auto mismatch = [&](std::string_view list, std::size_t size) {
        return dds::Refused{
            Error{error::SettingsConflict, "LIST:FREQ has " + std::to_string(count) + " points, " +
                                               std::string(list) + " " + std::to_string(size)}};
    };
    if (kind.listPowers.size() != count)
        return mismatch("LIST:POW", kind.listPowers.size());
    // One dwell is every point's.
    if (kind.listDwells.size() > 1 && kind.listDwells.size() != count)
        return mismatch("LIST:DWEL", kind.listDwells.size());
    control::ListSweep list;
    for (std::size_t i = 0; i < count; ++i) {
        control::ListPoint point;
        point.hertz = numberOf(kind.listFrequencies[i]) * HertzPerMegahertz;
        point.dbm = dbmOf(kind.listPowers[i]);
        if (!kind.listDwells.empty())
            point.dwellMs = static_cast<int>(kind.listDwells[kind.listDwells.size() == 1 ? 0 : i]);
        list.points.push_back(point);
    }
    return list;
}

using Swept = decltype(control::SweepDefinition::what);

// What the definition sweeps: the kind's points.
dds::Result<Swept, Error> sweptPoints(const PageSettings &pages,
                                      const protocol::StatusReading *status) {
    const SweepKindSettings &kind = pages.sweepKind;
    const control::SweepInputs &page = pages.sweep;
    if (kind.frequencyMode == FrequencyMode::List) {
        if (kind.powerSweep)
            return dds::Refused{Error{error::SettingsConflict, "FREQ:MODE LIST with POW:MODE SWE"}};
        auto list = listSweep(kind);
        if (!list)
            return dds::Refused{list.error()};
        return Swept{std::move(*list)};
    }
    if (kind.powerSweep) {
        const auto hertz = cwHertz(pages.manual, status);
        if (!hertz)
            return dds::Refused{hertz.error()};
        return Swept{control::LevelSweep{*hertz, dbmOf(kind.powerStart), dbmOf(kind.powerStop),
                                         dbmOf(kind.powerStep)}};
    }
    if (kind.points)
        return Swept{control::PointsSweep{numberOf(page.start) * HertzPerMegahertz,
                                          numberOf(page.stop) * HertzPerMegahertz, *kind.points,
                                          kind.spacing, dbmOf(page.power)}};
    if (kind.spacing == control::SweepSpacing::Logarithmic)
        return dds::Refused{Error{error::SettingsConflict, "SWE:SPAC LOG needs SWE:POIN"}};
    return Swept{control::StepSweep{page}};
}

} // namespace

bool needsReportedFrequency(const PageSettings &pages) {
    const SweepKindSettings &kind = pages.sweepKind;
    return kind.powerSweep && kind.frequencyMode != FrequencyMode::List && !pages.manual.frequency;
}

dds::Result<control::SweepDefinition, Error>
sweepDefinitionOf(const PageSettings &pages, const protocol::StatusReading *status) {
    const SweepKindSettings &kind = pages.sweepKind;
    control::SweepDefinition definition;
    definition.dwellMs = entry::readWholeNumber(pages.sweep.time).value_or(0);
    definition.shape = kind.shape;
    definition.direction = kind.direction;
    // A count wins over INIT:CONT: it is what a client asks of each INIT.
    definition.runs = kind.count ? *kind.count : kind.continuous ? 0 : 1;
    auto what = sweptPoints(pages, status);
    if (!what)
        return dds::Refused{what.error()};
    definition.what = std::move(*what);
    return definition;
}

setup::Setup setupOf(const PageSettings &pages, const protocol::StatusReading *status) {
    setup::Setup setup;
    setup.manual = manualOf(pages.manual, status);
    setup.sweep = setup::SweepSetup{pages.sweep, planOf(pages, status)};
    setup.presets = pages.presets;
    setup.correction = pages.correction;
    setup.pll = pages.pll;
    // Settings that make no sweep (a list value out of range, too many points) cannot be
    // saved as a plan; the page's own fields still are.
    if (setup.sweep->plan && !setup::checkSetup(setup))
        setup.sweep->plan.reset();
    return setup;
}

void takeSetup(PageSettings &pages, const setup::Setup &setup) {
    if (setup.manual) {
        const control::ManualInputs &inputs = *setup.manual;
        pages.manual = control::ManualChange{inputs.frequency, inputs.unitItem, inputs.power,
                                             inputs.clockSourceItem, inputs.controlItem};
    }
    if (setup.sweep) {
        pages.sweep = setup.sweep->fields;
        pages.sweepKind = kindOf(*setup.sweep);
    }
    if (setup.presets)
        pages.presets = *setup.presets;
    if (setup.correction)
        pages.correction = *setup.correction;
    if (setup.pll)
        pages.pll = *setup.pll;
}

} // namespace dds::scpi
