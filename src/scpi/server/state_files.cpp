// SPDX-License-Identifier: MIT
#include "scpi/server/state_files.h"

#include "control/manual_page.h"
#include "entry/frequency_units.h"
#include "entry/number_text.h"
#include "entry/power_units.h"
#include "scpi/response_text.h"
#include "setup/number_fields.h"
#include "setup/plan_texts.h"
#include "setup/setup_reader.h"

#include <QDir>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <vector>

namespace dds::scpi {

namespace {

// Converts between the server's page settings and the contents of a setup, and works out where
// setup files live. setupOf builds a setup: manualOf turns the Manual settings and the last report
// into texts, and planOf describes a sweep that differs from the Sweep page's own. recalledStateOf
// goes the other way, with kindOf turning a plan back into sweep settings. planOf and kindOf
// mirror each other, so a change in how one writes a plan needs the matching change in the other.
constexpr long double MillihertzPerHertz = 1000.0L;
// 1 MHz is 1,000,000,000 mHz, so the last nine digits of a millihertz count are the decimals of
// its megahertz.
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
    // Pads to ten digits so that at least one is left before the separator: 5000000 (5 kHz)
    // becomes "0005000000", which splits into "0" and "005000000" and gives "0.005".
    if (digits.size() <= MillihertzDigitsOfMegahertz)
        digits.insert(0, MillihertzDigitsOfMegahertz + 1 - digits.size(), '0');
    std::string text = digits.substr(0, digits.size() - MillihertzDigitsOfMegahertz);
    std::string fraction = digits.substr(digits.size() - MillihertzDigitsOfMegahertz);
    // For a fraction of nothing but zeros, find_last_not_of gives npos, npos + 1 wraps to 0 and
    // the whole fraction is erased: 12000000000 gives "12" without a separator.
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
        // Goes through a double as the page does; a more exact conversion could differ from what
        // is sent by a millihertz.
        const double value = static_cast<double>(entry::StrToFloat(*manual.frequency));
        const std::int64_t millihertz =
            entry::toMillihertzThroughDouble(value, entry::unitFromIndex(manual.unitItem));
        // Must come before the cast to unsigned, which would turn -1 into the largest 64-bit
        // value.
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
    // The branches below that read the report dereference status without a check, so needsStatus
    // has to be true whenever the frequency or the power is missing.
    if (change.needsStatus() && !status)
        return std::nullopt;
    control::ManualInputs inputs;
    // A client's own choice wins, then the report's; with neither, the internal clock is taken,
    // and software control likewise below.
    inputs.clockSourceItem = change.clockSourceItem.value_or(
        status && status->externalClock ? control::ExternalClock : control::InternalClock);
    inputs.controlItem =
        change.controlItem.value_or(status && status->frontPanelControl ? control::FrontPanelControl
                                                                        : control::SoftwareControl);

    // Candidate texts, in order of preference. An input the client gave has a single candidate,
    // its own text; a reported one has several, and the search below finds one that works.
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

    // The yardstick: the reports that a Set would send now. A candidate is judged by whether it
    // yields the same reports, not by how close its number looks.
    const control::ManualChangeResult expected = control::manualSet(change, status);
    if (expected.refused || expected.error)
        return std::nullopt;
    // At most 2 frequencies times 16 powers (two microwatt values at 2 to 9 decimals) are tried.
    // The first match is returned, so shorter power texts win over longer ones for the same
    // microwatt value.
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
    // No candidate gave the same reports, so the page is left out rather than saved as something
    // that would send different ones.
    return std::nullopt;
}

// What INITiate would sweep beyond the Sweep page's own, where a plan can say it.
std::optional<control::SweepDefinition> planOf(const PageSettings &pages,
                                               const protocol::StatusReading *status) {
    const SweepKindSettings &kind = pages.sweepKind;
    const bool pageSweep = kind.frequencyMode == FrequencyMode::Sweep && !kind.powerSweep &&
                           !kind.points && kind.spacing == control::SweepSpacing::Linear &&
                           kind.shape == control::SweepShape::Sawtooth &&
                           kind.direction == control::SweepDirection::Up && kind.continuous &&
                           !kind.count;
    if (pageSweep)
        return std::nullopt;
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
    return setup::planOf(plan, pages.sweep);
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

} // namespace

// Works out the path only; the folder is not created here.
QString setupsFolder() {
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/dds-panel/setups");
}

QString setupFilePath(const QString &folder, const std::string &name) {
    return folder + QLatin1Char('/') + QString::fromStdString(name) + QStringLiteral(".json");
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

RecalledState recalledStateOf(const setup::Setup &setup) {
    RecalledState state;
    // Copied as an optional, like the pages below, so an absent page stays absent and recallState
    // leaves that page's settings alone.
    state.manual = setup.manual;
    if (setup.sweep)
        state.sweep = SavedSweep{setup.sweep->fields, kindOf(*setup.sweep)};
    state.presets = setup.presets;
    state.correction = setup.correction;
    state.pll = setup.pll;
    return state;
}

} // namespace dds::scpi
