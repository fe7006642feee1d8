// SPDX-License-Identifier: MIT
// The Manual Set of a front end that leaves inputs out: each one keeps what the generator
// last reported.

#include "page_checks.h"

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace control_cases;
using dds::control::ManualChange;
using dds::control::manualSet;
using dds::protocol::StatusReading;

// 12 345 678.901 Hz at 501 µW (-3 dBm as the generator rounds it), external clock, front
// panel: nothing here is what a left-out input would default to.
StatusReading reported() {
    StatusReading status;
    status.frequencyMillihertz = 12'345'678'901;
    status.powerMicrowatts = 501;
    status.externalClock = true;
    status.frontPanelControl = true;
    status.powerSupplyAttached = true;
    return status;
}

struct ChangeCase {
    const char *name;
    ManualChange change;
    StatusReading status;
    Reports reports; // control mode, clock source, output setting
};

Reports sent(const char *mode, const char *clock, std::int64_t millihertz,
             std::int32_t microwatts) {
    return {report(mode), report(clock), output(millihertz, microwatts)};
}

const std::vector<ChangeCase> &changeCases() {
    static const std::vector<ChangeCase> cases = [] {
        StatusReading extremes = reported();
        extremes.frequencyMillihertz = 0xFF'FFFF'FFFF; // 40 bits
        extremes.powerMicrowatts = 0xFFFF;             // more than 10 dBm can give
        StatusReading plain;
        return std::vector<ChangeCase>{
            {"nothing given: the status sent back",
             {},
             reported(),
             sent(FrontPanelMode, ExternalClock, 12'345'678'901, 501)},
            {"frequency only",
             {"10", UnitMHz, {}, {}, {}},
             reported(),
             sent(FrontPanelMode, ExternalClock, 10 * MHz, 501)},
            // The given frequency keeps the page's double: 4.1 MHz loses a millihertz.
            {"frequency only, 4.1 MHz",
             {"4.1", UnitMHz, {}, {}, {}},
             reported(),
             sent(FrontPanelMode, ExternalClock, 4'099'999'999, 501)},
            {"frequency in Hz, no unit item",
             {"150000000", NoItem, {}, {}, {}},
             reported(),
             sent(FrontPanelMode, ExternalClock, 150 * MHz, 501)},
            {"power only",
             {{}, UnitMHz, "5", {}, {}},
             reported(),
             sent(FrontPanelMode, ExternalClock, 12'345'678'901, 3162)},
            {"clock source only",
             {{}, UnitMHz, {}, Internal, {}},
             reported(),
             sent(FrontPanelMode, InternalClock, 12'345'678'901, 501)},
            {"control only",
             {{}, UnitMHz, {}, {}, Software},
             reported(),
             sent(SoftwareMode, ExternalClock, 12'345'678'901, 501)},
            {"left out under an internal clock and software control",
             {{}, UnitMHz, {}, {}, {}},
             plain,
             sent(SoftwareMode, InternalClock, 0, 0)},
            {"reported values go out as they are, whatever their size",
             {{}, UnitMHz, {}, {}, {}},
             extremes,
             sent(FrontPanelMode, ExternalClock, 0xFF'FFFF'FFFF, 0xFFFF)},
            {"everything given: the status is not read",
             {"12.5", UnitMHz, "5", Internal, Software},
             reported(),
             sent(SoftwareMode, InternalClock, 12'500'000'000, 3162)},
        };
    }();
    return cases;
}

TEST(ManualChange, LeftOutInputsComeFromTheStatus) {
    for (const ChangeCase &c : changeCases()) {
        SCOPED_TRACE(c.name);
        const auto result = manualSet(c.change, &c.status);
        EXPECT_FALSE(result.missingStatus);
        EXPECT_FALSE(result.refused);
        EXPECT_FALSE(result.error);
        EXPECT_EQ(hex(result.reports), hex(c.reports));
        const int control = c.change.controlItem.value_or(c.status.frontPanelControl ? 1 : 0);
        EXPECT_EQ(result.sweepStartEnabled, control == Software);
    }
}

// With every input given, a change is the window's Set, status or not.
TEST(ManualChange, AllGivenIsTheWindowsSet) {
    for (const ManualCase &c : manualCases()) {
        SCOPED_TRACE(c.name);
        const auto &in = c.inputs;
        const ManualChange change{in.frequency, in.unitItem, in.power, in.clockSourceItem,
                                  in.controlItem};
        EXPECT_FALSE(change.needsStatus());
        const StatusReading status = reported();
        for (const StatusReading *last : {static_cast<const StatusReading *>(nullptr), &status}) {
            const auto result = manualSet(change, last);
            EXPECT_FALSE(result.missingStatus);
            EXPECT_EQ(hex(result.reports), hex(c.reports));
            expectValidated(result.frequency, in.frequency, c.frequencyAfter);
            expectValidated(result.power, in.power, c.powerAfter);
        }
    }
}

// Without a status a left-out input cannot be filled: nothing is sent, and the inputs given
// are still checked, so a front end can refuse them before asking the generator.
TEST(ManualChange, NothingWithoutTheStatusItNeeds) {
    const std::vector<std::pair<const char *, ManualChange>> needing = {
        {"nothing given", {}},
        {"no frequency", {{}, UnitMHz, "5", Internal, Software}},
        {"no power", {"12.5", UnitMHz, {}, Internal, Software}},
        {"no clock source", {"12.5", UnitMHz, "5", {}, Software}},
        {"no control", {"12.5", UnitMHz, "5", Internal, {}}},
    };
    for (const auto &[name, change] : needing) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(change.needsStatus());
        const auto result = manualSet(change, nullptr);
        EXPECT_TRUE(result.missingStatus);
        EXPECT_TRUE(result.reports.empty());
        EXPECT_EQ(result.sweepStartEnabled, std::nullopt);
        EXPECT_FALSE(result.refused);
    }

    const auto refused = manualSet({"250", UnitMHz, {}, {}, {}}, nullptr);
    EXPECT_TRUE(refused.missingStatus);
    EXPECT_TRUE(refused.reports.empty());
    ASSERT_TRUE(refused.refused);
    EXPECT_EQ(refused.refused->field, "frequency");
    EXPECT_EQ(refused.refused->typed, "250");

    const auto power = manualSet({{}, UnitMHz, "11", {}, {}}, nullptr);
    ASSERT_TRUE(power.refused);
    EXPECT_EQ(power.refused->index, dds::control::ManualPowerIndex);
}

// A value refused with the status at hand: the window's Set would replace it, so a front
// end sends nothing; the result still shows the fallback as the window would.
TEST(ManualChange, RefusedValuesWithAStatus) {
    const StatusReading status = reported();
    const auto result = manualSet({{}, UnitMHz, "-26", {}, {}}, &status);
    ASSERT_TRUE(result.refused);
    EXPECT_EQ(result.refused->field, "power");
    EXPECT_EQ(result.refused->range, "-25 to 10");
    EXPECT_TRUE(result.power.replaced);
    EXPECT_FALSE(result.frequency.validated); // left out: nothing to write back
}

} // namespace
