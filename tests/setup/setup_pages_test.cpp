// SPDX-License-Identifier: MIT
// A setup's pages as they go out: in one order, each as its page's Set, and none at all when
// one of them refuses.
#include "control/correction_page.h"
#include "control/manual_page.h"
#include "control/pll_page.h"
#include "control/presets_page.h"
#include "setup/setup_pages.h"
#include "support/case_names.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace dds;
using control::Page;
// Test::Setup hides the type in a test's body.
using Settings = dds::setup::Setup;

// Checks how setupPages turns a setup into the list of page results to send, or into a single
// refusal. Each case starts from the full template setup, changes it through a function, and
// states either the expected page order or the page and field that refuse. Two further tests look
// inside the results: the reports must equal those of each page's own Set function, and the sweep
// start flag must follow the Manual page's control mode.
struct PagesCase {
    std::string name;
    std::function<void(Settings &)> change; // applied to a setup with every page
    // Left empty in a refusing case, where the test returns before comparing it.
    std::vector<Page> sent;                 // the pages in the order they go out
    std::optional<Page> refusing;           // the page that ends it, if any
    std::string refusedField;               // the field its refusal names
};

// Refusals name fields as a user counts them, not by index: presets[2] is "preset 3", and
// correction values[4] is the value at (4 + 1) * 10 = 50 MHz.
const std::vector<PagesCase> &pagesCases() {
    static const std::vector<PagesCase> cases = {
        {"every page",
         [](Settings &) {},
         {Page::Pll, Page::Correction, Page::Presets, Page::Manual},
         std::nullopt,
         ""},
        {"no page at all", [](Settings &s) { s = Settings{}; }, {}, std::nullopt, ""},
        {"pages left out are skipped",
         [](Settings &s) {
             // Emptying the optionals takes the pages out of the setup; the two that remain keep
             // their relative order.
             s.correction.reset();
             s.manual.reset();
         },
         {Page::Pll, Page::Presets},
         std::nullopt,
         ""},
        {"manual alone",
         [](Settings &s) {
             // The new setup is built completely from the old one before it is assigned, so
             // reading s on the right is fine. The sweep stays in, yet Manual is the only page
             // expected out.
             s = Settings{s.manual, s.sweep, {}, {}, {}};
         },
         {Page::Manual},
         std::nullopt,
         ""},
        {"the sweep page sends nothing itself",
         [](Settings &s) {
             // With just the sweep set, the result is an empty list and still a success, not a
             // refusal.
             s = Settings{{}, s.sweep, {}, {}, {}};
         },
         {},
         std::nullopt,
         ""},
        {"a manual frequency out of range",
         [](Settings &s) { s.manual->frequency = "300"; },
         {},
         Page::Manual,
         "frequency"},
        {"a preset power out of range",
         [](Settings &s) { s.presets->presets[2].power = "11"; },
         {},
         Page::Presets,
         "preset 3 power"},
        {"a correction value that is not whole",
         [](Settings &s) { s.correction->values[4] = "1000.5"; },
         {},
         Page::Correction,
         "correction at 50 MHz"},
        {"the first refusing page ends it",
         [](Settings &s) {
             // Correction goes out before Presets and Manual, so its refusal is the one reported
             // whatever the later pages hold. Changing the sending order would change the expected
             // page here.
             s.correction->values[0] = "20000";
             s.presets->presets[0].frequency = "0";
             s.manual->power = "x";
         },
         {},
         Page::Correction,
         "correction at 10 MHz"},
    };
    return cases;
}

class SetupPages : public testing::TestWithParam<PagesCase> {};

TEST_P(SetupPages, OrderAndRefusal) {
    // A fresh template for every case keeps one case's changes out of the next. The change
    // functions dereference its pages, so the template must have them filled in.
    Settings setup = setup::templateSetup();
    GetParam().change(setup);
    const auto pages = setup::setupPages(setup);
    if (GetParam().refusing) {
        // An assertion rather than an expectation, because error() is read next and that needs a
        // refused result.
        ASSERT_FALSE(pages.ok()) << "nothing may be sent after a refusal";
        const control::PageResult &refused = pages.error();
        EXPECT_EQ(refused.page, *GetParam().refusing);
        // The page result holds its refusal as an optional, which the next line dereferences.
        ASSERT_TRUE(refused.refused);
        EXPECT_EQ(refused.refused->field, GetParam().refusedField);
        // A refusal carries no list, so the checks below, which dereference pages, must not run.
        return;
    }
    ASSERT_TRUE(pages.ok());
    std::vector<Page> sent;
    for (const control::PageResult &page : *pages) {
        sent.push_back(page.page);
        // A page in the list must carry neither a refusal nor an error of its own, since success
        // of the whole would otherwise hide it.
        EXPECT_FALSE(page.refused || page.error);
    }
    // Comparing whole vectors catches a wrong order, a missing page and a page sent twice.
    EXPECT_EQ(sent, GetParam().sent);
}

INSTANTIATE_TEST_SUITE_P(Setups, SetupPages, testing::ValuesIn(pagesCases()),
                         dds::test::caseNames(pagesCases(), &PagesCase::name));

// Each page goes out as its own Set sends it, the Manual page whole.
TEST(SetupPagesReports, EachPageAsItsSet) {
    Settings setup = setup::templateSetup();
    setup.manual = control::ManualInputs{"12500.5", control::UnitItemKHz, "-3.5",
                                         control::ExternalClock, control::SoftwareControl};
    setup.pll = control::PllInputs{0, 0, 1};
    const auto pages = setup::setupPages(setup);
    ASSERT_TRUE(pages.ok());
    // Guards the fixed indexes 0 to 3 below, which rely on the order Pll, Correction, Presets,
    // Manual.
    ASSERT_EQ(pages->size(), 4U);
    // The expected reports come from the page's own Set function on the same inputs, so this pins
    // the two paths to each other and not to particular bytes.
    EXPECT_EQ((*pages)[0].reports, control::pllSet(*setup.pll).reports);
    EXPECT_EQ((*pages)[1].reports, control::correctionSet(*setup.correction).reports);
    EXPECT_EQ((*pages)[2].reports, control::presetsSet(*setup.presets).reports);
    EXPECT_EQ((*pages)[3].reports, control::manualSet(*setup.manual).reports);
}

// The Manual page's control mode decides the sweep's Start; no other page decides it.
TEST(SetupPagesReports, ManualCarriesTheStartRule) {
    // Both modes are tried, so a flag stuck at one value fails: software control must give true on
    // the Manual page, front-panel control false.
    for (const int control : {control::SoftwareControl, control::FrontPanelControl}) {
        Settings setup = setup::templateSetup();
        setup.manual->controlItem = control;
        const auto pages = setup::setupPages(setup);
        ASSERT_TRUE(pages.ok());
        for (const control::PageResult &page : *pages) {
            // The page is found by its identity rather than its position. The other pages must
            // leave the flag false in both modes.
            if (page.page == Page::Manual)
                EXPECT_EQ(page.sweepStartEnabled, control == control::SoftwareControl);
            else
                EXPECT_FALSE(page.sweepStartEnabled);
        }
    }
}

} // namespace
