// SPDX-License-Identifier: MIT
// The window's per-page case tables, typed on the command line: settings the window takes as
// they are give the same bytes; settings the window would replace by a fallback are refused.

#include "cli/correction_command.h"
#include "cli/exit_codes.h"
#include "cli/pll_command.h"
#include "cli/presets_command.h"
#include "cli/set_command.h"
#include "cli/sweep_command.h"
#include "support/control_cases.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using namespace control_cases;
using dds::cli::BadInput;

// Runs the shared case tables through the command-line parsers. A row whose texts are the same
// after the window's Set or Start must give the same reports, or for a sweep the same texts,
// interval and count; a row whose texts change must throw BadInput. The small helpers turn a
// page's inputs into arguments as a user would type them, so a new table row is tested here
// without further code. The units below are indexed by the page's unit items, so they have to stay
// in that order.
constexpr std::array<const char *, 3> UnitSuffix{"Hz", "kHz", "MHz"};

// The manual page's inputs as `set` arguments: the unit typed after the number (no item
// selected means Hz), the power in dBm.
dds::cli::SetRequest setFrom(const dds::control::ManualInputs &in, bool withUnits) {
    const int unit = in.unitItem == UnitKHz || in.unitItem == UnitMHz ? in.unitItem : UnitHz;
    // A frequency typed without a unit is taken as MHz, so the unit may be left out only there; Hz
    // and kHz are typed in both passes.
    const bool typeUnit = withUnits || unit != UnitMHz;
    const std::string frequency = in.frequency + (typeUnit ? UnitSuffix[unit] : "");
    const std::string power = in.power + (withUnits ? "dBm" : "");
    return dds::cli::parseSet(frequency, power,
                              in.clockSourceItem == External ? "external" : "internal",
                              in.controlItem == FrontPanel ? "panel" : "software");
}

TEST(PageCases, ManualSettings) {
    for (const ManualCase &c : manualCases()) {
        SCOPED_TRACE(c.name);
        // The window puts a fallback in place of a value it does not take, so unchanged texts are
        // the sign of accepted ones.
        const bool accepted =
            c.frequencyAfter == c.inputs.frequency && c.powerAfter == c.inputs.power;
        for (const bool withUnits : {false, true}) {
            if (!accepted) {
                EXPECT_THROW(setFrom(c.inputs, withUnits), BadInput);
                continue;
            }
            const auto request = setFrom(c.inputs, withUnits);
            // Frequency, power, clock and control are all given, so nothing has to be read from
            // the generator first. That is why the next call can pass a null status.
            EXPECT_FALSE(request.needsStatus());
            EXPECT_EQ(hex(dds::cli::setReports(request, nullptr)), hex(c.reports));
        }
    }
}

dds::cli::SweepRequest sweepFrom(const dds::control::SweepInputs &in, std::size_t points) {
    // The count is passed as text like any other argument, and comes back as a number in
    // request.count.
    return dds::cli::parseSweep(
        {{in.start, in.step, in.stop}, in.time, in.power, std::nullopt, std::to_string(points)});
}

bool sameTexts(const dds::control::SweepInputs &a, const dds::control::SweepInputs &b) {
    return a.time == b.time && a.power == b.power && a.start == b.start && a.step == b.step &&
           a.stop == b.stop;
}

// The points themselves come from the page's own Start and tick, which the runner calls with
// the accepted texts; the process tests read them off the wire.
TEST(PageCases, Sweep) {
    for (const SweepCase &c : sweepCases()) {
        SCOPED_TRACE(c.name);
        if (!sameTexts(c.inputs, c.textsAfter)) {
            EXPECT_THROW(sweepFrom(c.inputs, c.millihertz.size()), BadInput);
            continue;
        }
        const auto request = sweepFrom(c.inputs, c.millihertz.size());
        // The accepted texts must come through unaltered, since they are what the page's own Start
        // is later given.
        EXPECT_TRUE(sameTexts(dds::cli::pageFields(request), c.inputs));
        EXPECT_EQ(request.interval, c.interval);
        EXPECT_EQ(request.count, static_cast<long long>(c.millihertz.size()));
    }
    for (const SweepErrorCase &c : sweepErrorCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(sweepFrom(c.inputs, 1), BadInput);
    }
}

// Flattens the presets to frequency, power, frequency, power and so on, the order in which the
// command takes them.
std::vector<std::string> presetArguments(const dds::control::PresetsInputs &in) {
    std::vector<std::string> values;
    for (const auto &preset : in.presets) {
        values.push_back(preset.frequency);
        values.push_back(preset.power);
    }
    return values;
}

TEST(PageCases, Presets) {
    for (const PresetsCase &c : presetsCases()) {
        SCOPED_TRACE(c.name);
        // One replaced text is enough to make the row a refusal: the command sends all presets or
        // none.
        bool accepted = true;
        for (std::size_t n = 0; n < c.textsAfter.size(); ++n)
            accepted = accepted && c.textsAfter[n].frequency == c.inputs.presets[n].frequency &&
                       c.textsAfter[n].power == c.inputs.presets[n].power;
        const auto values = presetArguments(c.inputs);
        if (accepted)
            EXPECT_EQ(hex(dds::cli::presetsReports(values)), hex(presetsReports(c)));
        else
            EXPECT_THROW(dds::cli::presetsReports(values), BadInput);
    }
}

TEST(PageCases, Correction) {
    for (const CorrectionCase &c : correctionCases()) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> values(c.inputs.values.begin(), c.inputs.values.end());
        // Outside EXPECT_THROW on purpose: reading the arguments has to succeed for bad values
        // too, and the refusal is expected from correctionReports.
        const auto table = dds::cli::correctionFromArguments(values);
        if (c.textsAfter == c.inputs.values && !c.error)
            EXPECT_EQ(hex(dds::cli::correctionReports(table, c.inputs.correctionOn)),
                      hex(correctionReports(c)));
        else
            EXPECT_THROW(dds::cli::correctionReports(table, c.inputs.correctionOn), BadInput);
    }
}

// Items outside the lists cannot be typed: `pll` names values, not items.
TEST(PageCases, Pll) {
    // Indexed by the page's list items, so the order of the texts has to match the order of those
    // lists.
    constexpr std::array<const char *, 4> Pumps{"75", "100", "125", "150"};
    constexpr std::array<const char *, 2> SampleClocks{"400", "320"};
    for (const PllCase &c : pllCases()) {
        const auto &in = c.inputs;
        // Also keeps Pumps from being indexed outside its bounds by the rows skipped here.
        if (in.multiplierItem < 0 || in.multiplierItem >= dds::control::MultiplierItemCount ||
            in.pumpItem < 0 || in.pumpItem >= dds::control::PumpItemCount)
            continue;
        SCOPED_TRACE(c.name);
        // Item 0 is no multiplication, typed as "off"; any other item is typed as the factor
        // itself, the item number plus a fixed offset.
        const std::string mult =
            in.multiplierItem == 0
                ? "off"
                : std::to_string(in.multiplierItem + dds::control::MultiplierItemOffset);
        EXPECT_EQ(
            hex(dds::cli::pllReports(mult, Pumps[in.pumpItem], SampleClocks[in.sampleClockItem])),
            hex(Reports{report(c.pll), report(c.sampleClock)}));
    }
}

} // namespace
