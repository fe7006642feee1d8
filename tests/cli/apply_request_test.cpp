// SPDX-License-Identifier: MIT
// `apply`: which pages a setup sends and in which order, which sweep --start-sweep starts,
// and what is refused before anything is sent.

#include "cli/apply_command.h"
#include "cli/exit_codes.h"
#include "support/control_cases.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace control_cases;
using dds::cli::applyRequest;
using dds::cli::BadInput;
using dds::control::Page;
namespace setup = dds::setup;

// Builds setups in code, from the template or from rows of the shared control cases, passes each
// through applyRequest and compares the request that comes back; no device is opened. pagesOf
// reduces a request to its page order and refusalOf reduces a refusal to its text, so whole tables
// can be compared by value. sweepWith supplies the sweep page that the sweep rows share. The
// expected reports come from the same case rows as the inputs, or are worked out by hand for the
// sweeps. The last test goes through readSetupFile instead, for the refusal that comes before
// there is a setup.
std::vector<Page> pagesOf(const dds::cli::ApplyRequest &request) {
    std::vector<Page> pages;
    for (const auto &page : request.pages)
        pages.push_back(page.result.page);
    return pages;
}

// Success becomes the word "accepted", so a row that passes when it should be refused shows up as
// a text mismatch. Only BadInput is caught: an exception of another type leaves the function and
// fails the test.
std::string refusalOf(const setup::Setup &setup, bool startSweep) {
    try {
        applyRequest(setup, startSweep);
    } catch (const BadInput &refused) {
        return refused.what();
    }
    return "accepted";
}

// The order is fixed whatever the file holds; a page left out is not sent, and the sweep
// page alone sends nothing without --start-sweep.
TEST(ApplyRequest, PagesInTheFixedOrder) {
    // The other setups copy their pages from this one, so the rows differ only in which pages are
    // present, not in what the pages hold.
    const setup::Setup all = setup::templateSetup();
    setup::Setup manualAndPll;
    manualAndPll.manual = all.manual;
    manualAndPll.pll = all.pll;
    setup::Setup presetsAndCorrection;
    presetsAndCorrection.presets = all.presets;
    presetsAndCorrection.correction = all.correction;
    setup::Setup sweepOnly;
    sweepOnly.sweep = all.sweep;

    const std::pair<setup::Setup, std::vector<Page>> cases[] = {
        {all, {Page::Pll, Page::Correction, Page::Presets, Page::Manual}},
        {manualAndPll, {Page::Pll, Page::Manual}},
        {presetsAndCorrection, {Page::Correction, Page::Presets}},
        {sweepOnly, {}},
        {setup::Setup{}, {}},
    };
    for (const auto &[setup, pages] : cases) {
        const auto request = applyRequest(setup, false);
        EXPECT_EQ(pagesOf(request), pages);
        // False also for the rows that do hold a sweep page: the page alone is not enough, the
        // second argument must ask for the start.
        EXPECT_FALSE(request.sweep);
    }
}

// Each page's reports are its Set's for the file's inputs.
TEST(ApplyRequest, ReportsOfEachPage) {
    setup::Setup setup;
    // The indices pick rows of the shared tables. Inputs and expected reports are taken from the
    // same row, so another row's values would still agree with each other.
    const ManualCase &manual = manualCases().at(0);
    const PllCase &pll = pllCases().at(6);
    const CorrectionCase &correction = correctionCases().at(3);
    const PresetsCase &presets = presetsCases().at(0);
    setup.manual = manual.inputs;
    setup.pll = pll.inputs;
    setup.correction = correction.inputs;
    setup.presets = presets.inputs;

    const auto request = applyRequest(setup, false);
    // An assertion that stops the test, because the lines below index the pages. The positions are
    // the fixed order, 0 PLL, 1 correction, 2 presets, 3 manual, although the manual page was
    // filled in first.
    ASSERT_EQ(request.pages.size(), 4u);
    // The PLL page gives two reports, and their order counts: the PLL settings first, then the
    // sample clock.
    EXPECT_EQ(hex(request.pages[0].result.reports),
              hex(Reports{report(pll.pll), report(pll.sampleClock)}))
        << pll.name;
    EXPECT_EQ(hex(request.pages[1].result.reports), hex(correctionReports(correction)))
        << correction.name;
    EXPECT_EQ(hex(request.pages[2].result.reports), hex(presetsReports(presets))) << presets.name;
    EXPECT_EQ(hex(request.pages[3].result.reports), hex(manual.reports)) << manual.name;
    // Set although no start was asked for and there is no sweep page: the flag follows from the
    // manual page's control item, as the front-panel setup in Refusals shows with false.
    EXPECT_EQ(request.sweepStartAllowed, true);
}

setup::SweepSetup sweepWith(std::optional<dds::control::SweepDefinition> plan) {
    setup::SweepSetup sweep;
    // In order: time 20 ms, power -25 dBm, start 1, step 0.5 and stop 3 MHz. The expected cycles
    // below are worked out from these texts.
    sweep.fields = {"20", "-25", "1", "0.5", "3"};
    if (plan)
        sweep.plan = setup::onPage(*plan, sweep.fields);
    return sweep;
}

// The page's own sweep starts as the page's Start does; any other, or a step sweep with a
// shape, a direction or runs of its own, as a worked-out plan.
TEST(ApplyRequest, TheSweepStartedWithStartSweep) {
    // The step definitions each change one member of the default, which is enough to make them
    // differ from the page's own sweep. Their frequencies still come from the page's texts.
    dds::control::SweepDefinition stepOnce;
    stepOnce.runs = 1;
    dds::control::SweepDefinition stepDown;
    stepDown.direction = dds::control::SweepDirection::Down;
    dds::control::SweepDefinition list;
    list.what = dds::control::ListSweep{{{10e6L, 0, 50}, {20.5e6L, -3, std::nullopt}}};
    list.runs = 2;

    struct Case {
        const char *name;
        std::optional<dds::control::SweepDefinition> plan;
        Reports cycle; // empty: the page's own sweep
        // Points over all runs, unset when the sweep has no set number of runs: four steps in 1
        // run give 4, two list points in 2 runs also give 4.
        std::optional<std::size_t> pointCount;
    };
    // Frequencies are in millihertz and powers in microwatts: 1.5 MHz is 1'500'000'000, and -25
    // dBm is 3.16 uW, sent as 3. The stop of 3 MHz is not a point of its own, so the cycle ends at
    // 2.5 MHz.
    const Reports steps{output(1 * MHz, 3), output(1'500'000'000, 3), output(2 * MHz, 3),
                        output(2'500'000'000, 3)};
    // Downwards the same four points come in reverse, from 2.5 MHz to 1 MHz. In the list, 0 dBm is
    // 1000 uW and -3 dBm is 501 uW.
    const Case cases[] = {
        {"no plan", std::nullopt, {}, std::nullopt},
        {"a step plan as the page's", dds::control::SweepDefinition{}, {}, std::nullopt},
        {"a step plan with runs", stepOnce, steps, 4},
        {"a step plan down", stepDown, Reports(steps.rbegin(), steps.rend()), std::nullopt},
        {"a list", list, {output(10 * MHz, 1000), output(20'500'000'000, 501)}, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setup::Setup setup;
        setup.sweep = sweepWith(c.plan);
        const auto request = applyRequest(setup, true);
        ASSERT_TRUE(request.sweep);
        if (c.cycle.empty()) {
            EXPECT_EQ(dds::cli::pageFields(*request.sweep).time, "20");
            // Holds for the default step plan too: it says nothing the page does not, so it is
            // dropped in favour of the page's own 20 ms interval.
            EXPECT_FALSE(request.sweep->plan);
            EXPECT_EQ(request.sweep->interval, 20);
            continue;
        }
        // The page's time is the dwell of every other sweep.
        EXPECT_EQ(request.sweep->definition.dwellMs, 20);
        ASSERT_TRUE(request.sweep->plan);
        Reports cycle;
        for (const auto &point : request.sweep->plan->cycle)
            cycle.push_back(point.report);
        EXPECT_EQ(hex(cycle), hex(c.cycle));
        EXPECT_EQ(dds::control::plannedPointCount(*request.sweep->plan), c.pointCount);
    }
}

// Nothing is sent for any of these: the whole request is refused with one line.
TEST(ApplyRequest, Refusals) {
    setup::Setup noSweep = setup::templateSetup();
    noSweep.sweep.reset();
    setup::Setup frontPanel = setup::templateSetup();
    // The template's sweep page stays in place, so the control item is the only thing that stands
    // against the start.
    frontPanel.manual->controlItem = FrontPanel;
    // Setups that readSetup would not give, made in code.
    setup::Setup badManual;
    badManual.manual = dds::control::ManualInputs{"300", UnitMHz, "10", Internal, Software};
    setup::Setup badPresets;
    badPresets.presets = dds::control::PresetsInputs{};
    // Index 2 is "preset 3" in the message, which counts from one.
    badPresets.presets->presets[2].power = "11";
    setup::Setup notWhole;
    notWhole.correction = dds::control::CorrectionInputs{};
    // Within 0 to 10000, so it is the fraction that is refused and not the range. The fifth value
    // is the one for 50 MHz.
    notWhole.correction->values[4] = "8000.5";
    setup::Setup badSweep;
    badSweep.sweep = sweepWith(std::nullopt);
    badSweep.sweep->fields.time = "5";
    setup::Setup badPlan;
    dds::control::SweepDefinition level;
    // The level starts at -30 dBm, below the lowest power of -25, so the plan fails at its first
    // point.
    level.what = dds::control::LevelSweep{100e6L, -30, 0, 1};
    badPlan.sweep = sweepWith(level);

    // The bool is startSweep. The rows with a bad page pass false, which shows that pages are
    // checked whether or not a sweep is to start.
    const std::tuple<const char *, setup::Setup, bool, std::string> cases[] = {
        {"no sweep page", noSweep, true, "--start-sweep: the setup has no sweep page"},
        {"front-panel control", frontPanel, true,
         "--start-sweep: the setup's manual page gives control to the generator's front panel, "
         "under which the sweep does not start"},
        {"manual frequency", badManual, false,
         "setup: manual frequency '300' is out of range (allowed: 1 to 200 MHz)"},
        {"preset power", badPresets, false,
         "setup: preset 3 power '11' is out of range (allowed: -25 to 10 dBm)"},
        {"correction not whole", notWhole, false,
         "setup: correction at 50 MHz '8000.5' is not a whole number (allowed: 0 to 10000 "
         "uW)"},
        {"sweep time", badSweep, true,
         "setup: sweep time '5' is out of range (allowed: 10 to 60000 ms)"},
        {"plan point", badPlan, true,
         "setup: sweep plan: point 1: power -30 dBm not in -25 to 10 dBm"},
    };
    for (const auto &[name, setup, startSweep, message] : cases)
        EXPECT_EQ(refusalOf(setup, startSweep), message) << name;

    // Front-panel control is only refused when the sweep is to start.
    EXPECT_EQ(refusalOf(frontPanel, false), "accepted");
    EXPECT_EQ(applyRequest(frontPanel, false).sweepStartAllowed, false);
}

TEST(ApplyRequest, FileThatCannotBeRead) {
    QTemporaryDir dir;
    // A name inside a new, empty directory, so the file is sure to be missing.
    const std::string missing = dir.path().toStdString() + "/missing.json";
    try {
        dds::cli::readSetupFile(missing);
        // Without this a read that succeeds would skip the catch and the test would pass.
        ADD_FAILURE() << "read";
    } catch (const BadInput &refused) {
        EXPECT_EQ(std::string(refused.what()),
                  "setup: cannot read " + missing + ": No such file or directory");
    }
}

} // namespace
