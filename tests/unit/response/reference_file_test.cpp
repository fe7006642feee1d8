// SPDX-License-Identifier: MIT
// The reference file: written and read back, refused when it was taken on another plan, and
// taken off a run point by point.

#include "control/sweep_plan.h"
#include "response/reference_file.h"
#include "support/control_cases.h"

#include <gtest/gtest.h>

namespace {

using control_cases::MHz;
using dds::response::Measurement;
using dds::response::Reference;

// Measured points are written as text, read back as a Reference, compared with a sweep's plan and
// finally subtracted from a run. Each test enters that path at its own stage with literal data, so
// a failure points to one stage. Reading and checking give either success or an error text, and
// the texts are compared in full, so a change of wording has to be made here too. This helper
// builds the sweep's side, with one power for all points.
std::vector<dds::control::PlannedPoint> plan(std::vector<std::int64_t> millihertz,
                                             std::int32_t microwatts) {
    std::vector<dds::control::PlannedPoint> points;
    for (const std::int64_t f : millihertz)
        points.push_back({f, microwatts, 10, control_cases::output(f, microwatts)});
    return points;
}

TEST(ResponseReference, WrittenAndReadBack) {
    // Power is held in microwatts but written in dBm: 1000 gives 0.000, and 3 gives 10 *
    // log10(0.003) = -25.229. The levels have at most three decimals, so they survive the text
    // unchanged.
    const std::vector<Measurement> run = {
        {1 * MHz, 1000, -1.25, 0.1, {}, {}},
        {1'899'999'999, 1000, -2.5, 0, {}, {}},
        {200 * MHz, 3, -30.125, 0, {}, {}},
    };
    const std::string text = dds::response::referenceText(run);
    EXPECT_EQ(text, "# dds-ctl response reference\n"
                    "frequency_Hz,power_dBm,level_dBm\n"
                    "1000000,0.000,-1.250\n"
                    "1899999.999,0.000,-2.500\n"
                    "200000000,-25.229,-30.125\n");
    const auto read = dds::response::readReference(text, "thru.csv");
    ASSERT_TRUE(read) << read.error();
    // The power read back is the rounded -25.229, not the exact conversion of 3 µW. The spread is
    // not in the file, so it has no place here.
    const Reference expected = {
        {1 * MHz, 0, -1.25}, {1'899'999'999, 0, -2.5}, {200 * MHz, -25.229, -30.125}};
    EXPECT_EQ(*read, expected);
}

TEST(ResponseReference, RowsThatAreNoPointRefusedByLine) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "thru.csv has no points"},
        {"frequency_Hz,power_dBm,level_dBm\n", "thru.csv has no points"},
        {"1000000,0,-1\n1000000,0\n",
         "thru.csv line 2: expected frequency_Hz,power_dBm,level_dBm, got '1000000,0'"},
        {"# c\nabc,0,-1\n", "thru.csv line 2: 'abc' is not a frequency in Hz"},
        {"-5,0,-1\n", "thru.csv line 1: '-5' is not a frequency in Hz"},
        {"1000000,x,-1\n", "thru.csv line 1: 'x' is not a power in dBm"},
        {"1000000,0,nan\n", "thru.csv line 1: 'nan' is not a level in dBm"},
        {"1000000,0,1e999\n", "thru.csv line 1: '1e999' is not a level in dBm"},
    };
    for (const auto &[text, why] : cases) {
        const auto read = dds::response::readReference(text, "thru.csv");
        ASSERT_FALSE(read) << text;
        EXPECT_EQ(read.error(), why) << text;
    }
}

TEST(ResponseReference, OnlyOnTheSamePlan) {
    const Reference reference = {{1 * MHz, 0, -1}, {10 * MHz, 0, -2}, {100 * MHz, 0, -3}};
    using dds::response::checkReference;
    EXPECT_TRUE(checkReference(reference, plan({1 * MHz, 10 * MHz, 100 * MHz}, 1000), "thru.csv"));
    // Within the file's thousandth of a dB: 1001 µW is 0.004 dB above 0 dBm.
    EXPECT_TRUE(checkReference(reference, plan({1 * MHz, 10 * MHz, 100 * MHz}, 1001), "thru.csv"));

    // Each plan departs from the reference in one respect: the count, the third frequency by a
    // single millihertz, or the power, where 100 µW is -10 dBm. Points are numbered from 1 in the
    // messages.
    const std::vector<std::pair<std::vector<dds::control::PlannedPoint>, std::string>> refused = {
        {plan({1 * MHz, 10 * MHz}, 1000),
         "reference thru.csv has 3 points, the sweep 2: take the reference with the same plan"},
        {plan({1 * MHz, 10 * MHz, 100'000'000'001}, 1000),
         "reference thru.csv was taken at other frequencies: point 3 at 100 MHz, the sweep's at "
         "100.000000001 MHz"},
        {plan({1 * MHz, 10 * MHz, 100 * MHz}, 100),
         "reference thru.csv was taken at another power: point 1 at 0.000 dBm, the sweep's at "
         "-10.000 dBm"},
    };
    for (const auto &[points, why] : refused) {
        const auto checked = checkReference(reference, points, "thru.csv");
        ASSERT_FALSE(checked) << why;
        EXPECT_EQ(checked.error(), why);
    }
}

// The run is changed in place: response is level minus reference, so -11 - -1 = -10 and -4.5 - -2
// = -2.5. Both fields start empty, and an empty optional never equals a number, so a skipped point
// fails the comparison.
TEST(ResponseReference, TakenOffPointByPoint) {
    std::vector<Measurement> run = {{1 * MHz, 1000, -11, 0.5, {}, {}},
                                    {10 * MHz, 1000, -4.5, 0, {}, {}}};
    dds::response::applyReference(run, {{1 * MHz, 0, -1}, {10 * MHz, 0, -2}});
    EXPECT_EQ(run[0].referenceDbm, -1);
    EXPECT_EQ(run[0].responseDb, -10);
    EXPECT_EQ(run[1].referenceDbm, -2);
    EXPECT_EQ(run[1].responseDb, -2.5);
    // The spread belongs to the run's own readings and stays as it was.
    EXPECT_EQ(run[0].spreadDb, 0.5);
}

} // namespace
