// SPDX-License-Identifier: MIT
// Setups written and read back: the same texts, items and bytes on the wire, and the sweeps
// of other kinds as the engine would run them.
#include "control/correction_page.h"
#include "control/manual_page.h"
#include "control/pll_page.h"
#include "control/presets_page.h"
#include "results.h"
#include "setup/setup_reader.h"
#include "setup/setup_writer.h"
#include "setup_texts.h"
#include "support/case_names.h"
#include "support/comma_locale.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace dds;
using namespace dds::setup;
using namespace dds::setup::test;
// Test::Setup hides the type in a test's body.
using Settings = dds::setup::Setup;

// Sends setups through writeSetup and readSetup and checks that they come back whole: writing
// again gives the same text, the pages build equal reports, and a sweep plan compares equal and is
// planned into the expected points. fullSetup supplies the filled pages, and its plan passes
// through onPage first, because the file takes part of a plan from the sweep page's fields.
// checkSetup is then held to refusing setups that would not survive the trip. The last tests
// repeat writing and reading in a comma locale, where the page's texts use the comma and the file
// keeps the point.
constexpr std::int64_t MHz = 1'000'000'000; // in mHz

// Every page away from its initial contents, every item away from its first.
Settings fullSetup(std::optional<control::SweepDefinition> plan) {
    Settings setup;
    setup.manual = control::ManualInputs{"12500.5", control::UnitItemKHz, "-3.5",
                                         control::ExternalClock, control::FrontPanelControl};
    // In the order time, power, start, step, stop. The plan cases below count on these values: 250
    // ms is their dwell, and -10 dBm is the 100 microwatts of the step and points sweeps.
    const control::SweepInputs fields{"250", "-10", "1", "0.5", "100"};
    // onPage replaces what the file does not store with the plan: the dwell, and for step and
    // points sweeps the frequencies and power. Without it the plan read back would differ from the
    // one written.
    setup.sweep = SweepSetup{fields, plan ? onPage(*plan, fields) : std::nullopt};
    setup.presets = control::PresetsInputs{
        {{{"1", "-25"}, {"200", "10"}, {"099.50", "0"}, {"15.5", "-12.25"}}}};
    // Twelve values for 10 to 120 MHz, from the lowest allowed, 0, to the highest, 10000; the
    // false after them is written as the state "off".
    setup.correction = control::CorrectionInputs{
        {"0", "1", "20", "300", "4000", "5000", "6000", "7000", "8000", "9000", "9999", "10000"},
        false};
    // These are positions in the word lists, not values: 0, 0, 1 are written as "off", "75" and
    // "320".
    setup.pll = control::PllInputs{0, 0, 1};
    return setup;
}

control::SweepDefinition listPlan() {
    // Frequencies are in Hz here. The plan's own dwell of 0 is a placeholder that onPage fills
    // with the page's 250 ms; the second point has no dwell and so runs for that time, while the
    // first keeps its 50 ms.
    return {control::ListSweep{{{10e6L, 0, 50}, {20.5e6L, -3, std::nullopt}}}, 0,
            control::SweepShape::Triangle, control::SweepDirection::Down, 3};
}

TEST(SetupText, TemplateIsTheWindowsInitialContents) {
    EXPECT_EQ(writeSetup(templateSetup()), TemplateText);
}

// Words and items match by meaning, not only both ways: this file is the README's example.
TEST(SetupText, FullSetup) {
    EXPECT_EQ(writeSetup(fullSetup(listPlan())), FullText);
}

// The pages read back send what the pages written send.
void expectSameBytes(const Settings &read, const Settings &written) {
    // Guards the dereferences below, but leaves only this function on failure, not the calling
    // test. `written` is not checked, so the caller must pass a setup with all five pages.
    ASSERT_TRUE(read.manual && read.sweep && read.presets && read.correction && read.pll);
    EXPECT_EQ(control::manualSet(*read.manual).reports,
              control::manualSet(*written.manual).reports);
    // Covers the page's fields alone. A plan of another kind is not part of this comparison and is
    // checked in the plan round trip.
    EXPECT_EQ(control::sweepStart(read.sweep->fields).point->report,
              control::sweepStart(written.sweep->fields).point->report);
    EXPECT_EQ(control::presetsSet(*read.presets).reports,
              control::presetsSet(*written.presets).reports);
    EXPECT_EQ(control::correctionSet(*read.correction).reports,
              control::correctionSet(*written.correction).reports);
    EXPECT_EQ(control::pllSet(*read.pll).reports, control::pllSet(*written.pll).reports);
}

TEST(SetupRoundTrip, Template) {
    const auto read = readSetup(TemplateText);
    ASSERT_TRUE(read) << refusalOf(read);
    EXPECT_EQ(writeSetup(*read), TemplateText);
    expectSameBytes(*read, templateSetup());
    EXPECT_FALSE(read->sweep->plan);
}

struct PlanCase {
    std::string name;
    std::optional<control::SweepDefinition> plan;
    std::string kind; // as control::planSweep names it; empty for the page's own sweep
    // The leading points of one cycle, not necessarily all of them; left empty when there is no
    // plan.
    std::vector<control::PlannedPoint> first;
};

control::PlannedPoint at(std::int64_t millihertz, std::int32_t microwatts, int dwellMs) {
    // The fourth member stays empty, and the round trip does not compare it.
    return {millihertz, microwatts, dwellMs, {}};
}

const std::vector<PlanCase> &planCases() {
    using control::SweepDirection;
    using control::SweepShape;
    using control::SweepSpacing;
    // Expected points follow from fullSetup's page. Stepping from 1 MHz by 0.5 gives 198 points up
    // to 99.5, without the stop at 100, so the downward triangle begins at 99.5. Three logarithmic
    // points from 1 to 100 MHz are a factor of 10 apart. Powers are whole microwatts with the
    // fraction dropped: -15 dBm is 31.6 and counts as 31, -3 dBm is 501.
    static const std::vector<PlanCase> cases = {
        {"the page's own", std::nullopt, "", {}},
        {"step, triangle, down, twice",
         control::SweepDefinition{control::StepSweep{}, 0, SweepShape::Triangle,
                                  SweepDirection::Down, 2},
         "step frequency sweep, 198 points, triangle, down, 2 runs",
         {at(99'500'000'000, 100, 250), at(99 * MHz, 100, 250)}},
        {"points, log",
         control::SweepDefinition{control::PointsSweep{0, 0, 3, SweepSpacing::Logarithmic}, 0,
                                  SweepShape::Sawtooth, SweepDirection::Up, 0},
         "log frequency sweep, 3 points",
         {at(1 * MHz, 100, 250), at(10 * MHz, 100, 250), at(100 * MHz, 100, 250)}},
        {"level",
         control::SweepDefinition{control::LevelSweep{12.5e6L, -20, 0, 5}, 0, SweepShape::Sawtooth,
                                  SweepDirection::Up, 1},
         "level sweep, 5 points, once",
         {at(12'500'000'000, 10, 250), at(12'500'000'000, 31, 250), at(12'500'000'000, 100, 250)}},
        {"list, with and without a dwell",
         listPlan(),
         "list sweep, 2 points, triangle, down, 3 runs",
         {at(20'500'000'000, 501, 250), at(10 * MHz, 1000, 50)}},
    };
    return cases;
}

class PlanRoundTrip : public testing::TestWithParam<PlanCase> {};

TEST_P(PlanRoundTrip, SameTextsSameBytesSamePoints) {
    const Settings written = fullSetup(GetParam().plan);
    const std::string text = writeSetup(written);
    const auto read = readSetup(text);
    ASSERT_TRUE(read) << refusalOf(read) << "\n" << text;
    // Equal text on the second writing shows that no field was reformatted on the way through.
    EXPECT_EQ(writeSetup(*read), text);
    expectSameBytes(*read, written);
    EXPECT_EQ(read->presets->presets[2].frequency, "099.50") << "a text is kept as typed";

    const std::optional<control::SweepDefinition> &definition = read->sweep->plan;
    // Must come before the early return: a plan lost in reading would otherwise end the test as if
    // the case had none.
    ASSERT_EQ(definition.has_value(), GetParam().plan.has_value());
    // Compared with the plan in `written`, not with the parameter, which still lacks what onPage
    // filled in.
    EXPECT_EQ(definition, written.sweep->plan) << "the plan reads back as it was written";
    if (!definition)
        return;
    const control::SweepPlanResult planned = control::planSweep(*definition);
    // The message is built only when the check fails, so `refused` is not touched for a plan that
    // was accepted.
    ASSERT_TRUE(planned.plan) << planned.refused->message;
    EXPECT_EQ(planned.plan->kind, GetParam().kind);
    // Keeps the index below inside the cycle. More points than listed are fine: the step case
    // lists 2 of 198, and the total is checked through `kind`.
    ASSERT_GE(planned.plan->cycle.size(), GetParam().first.size());
    for (std::size_t i = 0; i < GetParam().first.size(); ++i) {
        const control::PlannedPoint &point = planned.plan->cycle[i];
        const control::PlannedPoint &expected = GetParam().first[i];
        EXPECT_EQ(point.millihertz, expected.millihertz) << "point " << i + 1;
        EXPECT_EQ(point.microwatts, expected.microwatts) << "point " << i + 1;
        EXPECT_EQ(point.dwellMs, expected.dwellMs) << "point " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Plans, PlanRoundTrip, testing::ValuesIn(planCases()),
                         dds::test::caseNames(planCases(), &PlanCase::name));

TEST(SetupRoundTrip, AnySubsetOfPages) {
    Settings only;
    // Multiplier items begin with "off" at 0 and "4" at 1, so item 17 is "20"; pump item 1 is
    // "100" and clock item 0 is "400".
    only.pll = control::PllInputs{17, 1, 0};
    const std::string text = writeSetup(only);
    EXPECT_EQ(text, R"({
    "format": "dds-panel setup",
    "version": 1,
    "pll": {
        "multiplier": "20",
        "pump": "100",
        "fs": "400"
    }
}
)");
    const auto read = readSetup(text);
    ASSERT_TRUE(read) << refusalOf(read);
    // Pages that were not set are left out of the file altogether and come back absent, not filled
    // with initial contents.
    EXPECT_FALSE(read->manual || read->sweep || read->presets || read->correction);
    EXPECT_EQ(read->pll->multiplierItem, 17);
    EXPECT_EQ(read->pll->pumpItem, 1);
    EXPECT_EQ(read->pll->sampleClockItem, 0);

    EXPECT_TRUE(readSetup(R"({"version": 1, "format": "dds-panel setup"})"))
        << "no page at all is a setup too, and the keys' order is free";
}

// Whatever a field holds, the file stays JSON: the text comes back as far as UTF-8 allows
// and is refused as the page would refuse it.
TEST(SetupRoundTrip, TextsThatAreNoNumbersStayJson) {
    Settings setup;
    setup.manual = control::ManualInputs{};
    // A quote, a backslash, a line break, a control byte, a valid two-byte character and a stray
    // 0xFF. In the refusal the line break and control byte appear as '?', the two-byte character
    // survives, and 0xFF has become U+FFFD.
    setup.manual->power = "1\"\\\n\x01\xC3\xA9\xFF";
    EXPECT_EQ(refusalOf(readSetup(writeSetup(setup))),
              "setup: manual power '1\"\\??\xC3\xA9\xEF\xBF\xBD' is not a number (allowed: -25 to "
              "10 dBm)");
}

TEST(CheckSetup, RefusesWhatWouldNotReadBack) {
    EXPECT_EQ(refusalOf(checkSetup(templateSetup())), "");
    EXPECT_EQ(refusalOf(checkSetup(fullSetup(listPlan()))), "");

    Settings preset = templateSetup();
    // Index 2 is preset 3 in the message, as presets are counted from 1 there.
    preset.presets->presets[2].power = "11";
    EXPECT_EQ(refusalOf(checkSetup(preset)),
              "setup: preset 3 power '11' is out of range (allowed: -25 to 10 dBm)");

    Settings unit = templateSetup();
    // No word belongs to item 7, so the message quotes the number itself; the negative pump item
    // below is handled alike.
    unit.manual->unitItem = 7;
    EXPECT_EQ(refusalOf(checkSetup(unit)), "setup: manual unit '7' is not one of Hz, kHz, MHz");

    Settings pump = templateSetup();
    pump.pll->pumpItem = -1;
    EXPECT_EQ(refusalOf(checkSetup(pump)), "setup: pll pump '-1' is not one of 75, 100, 125, 150");

    Settings list = fullSetup(control::SweepDefinition{control::ListSweep{{{300e6L, 0, {}}}}});
    EXPECT_EQ(refusalOf(checkSetup(list)),
              "setup: sweep plan: point 1: frequency 300 MHz not in 1 to 200 MHz");

    // The file takes a plan's dwell, and a points sweep's ends and power, from the page.
    Settings dwell = fullSetup(listPlan());
    // The page says 250 ms, so a file could not bring back the 100 set here.
    dwell.sweep->plan->dwellMs = 100;
    Settings ends = fullSetup(control::SweepDefinition{control::PointsSweep{}});
    // onPage had set the stop to the page's 100 MHz. 90 MHz is a valid frequency too, and is
    // refused only because it no longer agrees with the page.
    std::get<control::PointsSweep>(ends.sweep->plan->what).stopHz = 90e6L;
    for (const Settings &apart : {dwell, ends})
        EXPECT_EQ(refusalOf(checkSetup(apart)),
                  "setup: sweep plan: does not read back as it stands (it takes its dwell, and a "
                  "points or step sweep its frequencies and power, from the sweep page)");
}

// A plan holds numbers, written in the fewest decimals that read back as the same value,
// with '.' whatever the locale.
class PlanNumbersInCommaLocale : public CommaLocale {};

TEST_F(PlanNumbersInCommaLocale, FewestDecimalsThatReadBack) {
    Settings setup;
    setup.sweep = SweepSetup{};
    setup.sweep->plan = control::SweepDefinition{
        control::ListSweep{{{12.5e6L, -0.1, 10}, {1e6L, -0.0, std::nullopt}, {2e6L, 1e-40, {}}}}};
    // Fills the dwell from the page's fields; without this step the comparison after reading and
    // the final check could not hold.
    setup.sweep->plan = onPage(*setup.sweep->plan, setup.sweep->fields);
    const std::string text = writeSetup(setup);
    EXPECT_NE(text.find(R"({"frequency": "12.5", "power": "-0.1", "dwell": "10"})"),
              std::string::npos)
        << text;
    // The sign has to be looked for in the text: floating-point comparison treats -0 and 0 as
    // equal, so comparing the plans would miss its loss.
    EXPECT_NE(text.find(R"({"frequency": "1", "power": "-0"})"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("power": "0.0000000000000000000000000000000000000001")"),
              std::string::npos)
        << "past a few decimals, a value's own shortest digits: " << text;
    const auto read = readSetup(text);
    ASSERT_TRUE(read) << refusalOf(read);
    EXPECT_EQ(read->sweep->plan, setup.sweep->plan);
    EXPECT_EQ(refusalOf(checkSetup(setup)), "");

    // Only written, not read back: steps of 1e-22 dB over 35 dB would be refused for their number
    // of points.
    setup.sweep->plan->what = control::LevelSweep{100e6L, -25, 10, 1e-22};
    EXPECT_NE(writeSetup(setup).find(R"("level_step": "0.0000000000000000000001")"),
              std::string::npos)
        << writeSetup(setup);
}

class SetupWrittenInCommaLocale : public CommaLocale {};

TEST_F(SetupWrittenInCommaLocale, PageTextsBecomeFileNumbers) {
    Settings setup = templateSetup();
    // Typed as this locale's page expects. The template's other texts are whole numbers, so no
    // other field has a separator to convert.
    setup.manual->frequency = "12,5";
    const std::string text = writeSetup(setup);
    EXPECT_NE(text.find(R"("frequency": "12.5")"), std::string::npos) << text;
    const auto read = readSetup(text);
    ASSERT_TRUE(read) << refusalOf(read);
    EXPECT_EQ(read->manual->frequency, "12,5");

    // A point is no separator here: the page would not take it, and neither does the check.
    setup.manual->frequency = "12.5";
    EXPECT_EQ(refusalOf(checkSetup(setup)),
              "setup: manual frequency '12.5' with MHz is not a number (allowed: 1 to 200 MHz)");
    // writeSetup still gives a text for a field the page would not take, and reading that text
    // fails, in agreement with the check above.
    EXPECT_FALSE(readSetup(writeSetup(setup)));
}

} // namespace
