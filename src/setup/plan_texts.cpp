// SPDX-License-Identifier: MIT
#include "setup/plan_texts.h"

#include "entry/number_text.h"
#include "setup/setup.h"

#include <array>
#include <charconv>
#include <type_traits>

namespace dds::setup {

namespace {

// Turns a sweep plan into the texts a file holds, and back. For frequencies and levels planTexts
// tries more and more decimals until the text, read the way planOf will read it, gives the very
// same value. planOf sends the plan's number texts through one Reading, which remembers a failure
// while the rest is read, and then hands the plan to onPage for the values that live on the Sweep
// page.
constexpr long double HertzPerMegahertz = 1e6L;
// Typed values need a few; beyond these the value's own shortest digits are tried.
constexpr int MaxSearchedDecimals = 20;
// A long double's whole digits and a few decimals fit.
constexpr std::size_t TextBytes = 6000;

// Fixed notation with '.' whatever the locale; with no `decimals`, the fewest digits that
// read back as `value` in its own type ("nan" and "inf" as such, which no file number is).
template <typename Value> std::string fixedText(Value value, std::optional<int> decimals) {
    std::array<char, TextBytes> buffer{};
    char *const first = buffer.data();
    const auto [end, ec] =
        decimals ? std::to_chars(first, first + buffer.size(), value, std::chars_format::fixed,
                                 *decimals)
                 : std::to_chars(first, first + buffer.size(), value, std::chars_format::fixed);
    // to_chars fails only when the buffer is too small; "nan" is then refused on reading, where a
    // cut number could pass for another value.
    if (ec != std::errc{})
        return "nan";
    return std::string(first, end);
}

// The fewest decimals of `value` that `same` takes for the value written; past the ones
// searched, the value's own shortest digits (exact for a number of its type).
template <typename Value, typename Same> std::string shortestText(Value value, Same same) {
    // For 20500000 Hz the value is 20.5: no decimals gives a whole number, which is not 20500000
    // Hz when read back, and one decimal gives "20.5", which is, so the search ends there.
    for (int decimals = 0; decimals <= MaxSearchedDecimals; ++decimals) {
        const std::string text = fixedText(value, decimals);
        const std::optional<long double> read = entry::readFileNumber(text);
        // A text that does not read at all, such as "inf", would not read with more decimals
        // either, so it is given back at once.
        if (!read || same(*read))
            return text;
    }
    return fixedText(value, std::nullopt);
}

std::string megahertzText(long double hertz) {
    // Compared in hertz after multiplying back, the same step Reading::hertz takes, so rounding in
    // the division does not matter as long as the text leads to the same hertz.
    return shortestText(hertz / HertzPerMegahertz,
                        [hertz](long double read) { return read * HertzPerMegahertz == hertz; });
}

std::string dbmText(double dbm) {
    // Compared as a double, through the conversion Reading::dbm uses; compared as a long double,
    // many levels would need far more decimals.
    return shortestText(dbm, [dbm](long double read) { return entry::toDouble(read) == dbm; });
}

// The numbers of a file's plan.
struct Reading {
    // Once false it stays false. A text that does not read gives 0 in its place, so a plan built
    // with this must not be used before `ok` is looked at.
    bool ok = true;

    long double number(const std::string &text) {
        const std::optional<long double> value = entry::readFileNumber(text);
        ok = ok && value.has_value();
        return value.value_or(0);
    }
    double dbm(const std::string &text) { return entry::toDouble(number(text)); }
    long double hertz(const std::string &text) { return number(text) * HertzPerMegahertz; }
    int whole(const std::string &text) {
        const std::optional<std::int32_t> value = entry::readWholeNumber(text);
        ok = ok && value.has_value();
        return value.value_or(0);
    }
};

} // namespace

PlanTexts planTexts(const control::SweepDefinition &plan) {
    PlanTexts texts;
    texts.shape = plan.shape;
    texts.direction = plan.direction;
    texts.runs = std::to_string(plan.runs);
    std::visit(
        [&texts](const auto &what) {
            using What = std::decay_t<decltype(what)>;
            if constexpr (std::is_same_v<What, control::StepSweep>) {
                texts.what = StepTexts{};
            } else if constexpr (std::is_same_v<What, control::PointsSweep>) {
                texts.what = PointsTexts{std::to_string(what.points), what.spacing};
            } else if constexpr (std::is_same_v<What, control::LevelSweep>) {
                texts.what = LevelTexts{megahertzText(what.hertz), dbmText(what.startDbm),
                                        dbmText(what.stopDbm), dbmText(what.stepDbm)};
            } else {
                ListTexts list;
                for (const control::ListPoint &point : what.points) {
                    ListPointTexts row{megahertzText(point.hertz), dbmText(point.dbm),
                                       std::nullopt};
                    // Written only for a point with a dwell of its own, so one that follows the
                    // page's time still follows it after a round trip.
                    if (point.dwellMs)
                        row.dwell = std::to_string(*point.dwellMs);
                    list.points.push_back(std::move(row));
                }
                texts.what = std::move(list);
            }
        },
        plan.what);
    return texts;
}

std::optional<control::SweepDefinition> planOf(const PlanTexts &texts,
                                               const control::SweepInputs &fields) {
    Reading read;
    control::SweepDefinition plan;
    plan.shape = texts.shape;
    plan.direction = texts.direction;
    plan.runs = read.whole(texts.runs);
    std::visit(
        [&](const auto &what) {
            using What = std::decay_t<decltype(what)>;
            // The last branch takes the one alternative left, the list; a new kind of plan needs
            // its own branch before it.
            if constexpr (std::is_same_v<What, StepTexts>) {
                plan.what = control::StepSweep{};
            } else if constexpr (std::is_same_v<What, PointsTexts>) {
                control::PointsSweep points;
                points.points = read.whole(what.points);
                points.spacing = what.spacing;
                plan.what = points;
            } else if constexpr (std::is_same_v<What, LevelTexts>) {
                plan.what = control::LevelSweep{read.hertz(what.frequency), read.dbm(what.start),
                                                read.dbm(what.stop), read.dbm(what.step)};
            } else {
                control::ListSweep list;
                for (const ListPointTexts &point : what.points) {
                    control::ListPoint planned{read.hertz(point.frequency), read.dbm(point.power),
                                               std::nullopt};
                    if (point.dwell)
                        planned.dwellMs = read.whole(*point.dwell);
                    list.points.push_back(planned);
                }
                plan.what = std::move(list);
            }
        },
        texts.what);
    // Looked at once, after the last text, because the plan may hold zeros for numbers that did
    // not read. onPage can still give nothing, when a page text it needs does not read.
    if (!read.ok)
        return std::nullopt;
    return onPage(std::move(plan), fields);
}

} // namespace dds::setup
