// SPDX-License-Identifier: MIT
// `dds-ctl sweep`'s argument sets: which sweep they give, every point of it, or the one line
// that refuses them before anything is sent.

#include "cli/exit_codes.h"
#include "cli/sweep_command.h"
#include "support/control_cases.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace control_cases;
using dds::cli::BadInput;
using dds::cli::SweepArguments;

// Files a --list names, by name.
const std::map<std::string, std::string> &listFiles() {
    static const std::map<std::string, std::string> files = {
        {"dwells.csv", "frequency_Hz,power_dBm,dwell_ms\n12500000,5,15\n100000000,0\n1000000,-25,"
                       "60000\n"},
        {"all-dwells.csv", "1000000,0,20\n2000000,0,30\n"},
        {"bad-row.csv", "1000000,0\n# fine so far\n2000000,11\n"},
    };
    return files;
}

// Handed to parseSweep as its way to read a --list file, so the tests decide what a name yields.
// Both a name that is not in the map and a row that does not parse come out as BadInput, the same
// path as a refused option.
dds::cli::SweepList readList(const std::string &file) {
    const auto found = listFiles().find(file);
    // The "list that cannot be read" case expects this text unchanged, which shows that parseSweep
    // passes the reader's own refusal through.
    if (found == listFiles().end())
        throw BadInput("cannot read " + file + ": No such file or directory");
    return dds::cli::sweepListFromCsv(found->second, file);
}

// The part of a planned point that the tables spell out. The values are integers, so they compare
// exactly, with no tolerance.
struct Point {
    // 64 bits are needed: 2.5 MHz is 2'500'000'000 mHz, already above the 32-bit limit of
    // 2'147'483'647. The unit keeps fractions of a hertz: 4.1000005 MHz is 4'100'000'500.
    std::int64_t millihertz;
    // Expected powers are cut down to whole microwatts, not rounded: -7 dBm is about 199.5 uW and
    // stands as 199, 8 dBm is about 6309.6 uW and stands as 6309, and -25 dBm is about 3.16 uW and
    // stands as 3.
    std::int32_t microwatts;
    int dwellMs;
    // Lets two vectors of points be compared whole in one EXPECT_EQ.
    bool operator==(const Point &) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Point.
// Without it a failed comparison would print the points as raw bytes.
std::ostream &operator<<(std::ostream &out, const Point &p) {
    return out << "{" << p.millihertz << " mHz, " << p.microwatts << " uW, " << p.dwellMs << " ms}";
}

// One accepted argument set and the plan it must give. Fields left out of a row keep the defaults
// below, and options left out of arguments count as not given.
struct PlanCase {
    const char *name;
    SweepArguments arguments;
    std::vector<Point> cycle; // one run of points
    // 0 where neither --once nor --runs is given; --once gives 1. The two cannot be confused with
    // a typed 0, since --runs 0 is refused.
    int runs = 0;
    // True for the triangle, whose cycle stops one step short of its start: 2.5, 2, 1.5, 1, 1.5, 2
    // MHz. The first point is not listed again at the end, so that repeated runs do not send it
    // twice in a row.
    bool endsOnFirst = false;
    // The count in this text is of distinct steps, not of cycle entries: the triangle says 4
    // points though its cycle has 6.
    std::string kind;
};

// The forms treat the stop differently. A step sweep leaves it out, so 1 to 3 MHz by 0.5 ends at
// 2.5, while --points and --level include it. Log points share a ratio: three from 1 to 100 MHz
// are 1, 10 and 100. List rows keep the file's order, and --down reverses them together with their
// dwells.
const std::vector<PlanCase> &planCases() {
    // Designated initializers must follow the order in which SweepArguments declares its fields; a
    // new case that names them in another order does not compile.
    static const std::vector<PlanCase> cases = {
        {"step, once: the page's points",
         {.positional = {"1", "0.5", "3"}, .interval = "100", .power = "-10", .once = true},
         {{1 * MHz, 100, 100},
          {1'500'000'000, 100, 100},
          {2 * MHz, 100, 100},
          {2'500'000'000, 100, 100}},
         1,
         false,
         "step frequency sweep, 4 points, once"},
        {"step, triangle, down",
         {.positional = {"1", "0.5", "3"},
          .interval = "10",
          .power = "0",
          .triangle = true,
          .down = true},
         {{2'500'000'000, 1000, 10},
          {2 * MHz, 1000, 10},
          {1'500'000'000, 1000, 10},
          {1 * MHz, 1000, 10},
          {1'500'000'000, 1000, 10},
          {2 * MHz, 1000, 10}},
         0,
         true,
         "step frequency sweep, 4 points, triangle, down"},
        {"points, linear: both ends included",
         {.positional = {"1", "3"}, .interval = "50", .power = "-10", .points = "3"},
         {{1 * MHz, 100, 50}, {2 * MHz, 100, 50}, {3 * MHz, 100, 50}},
         0,
         false,
         "linear frequency sweep, 3 points"},
        {"points, log, ends in other units, 3 runs",
         {.positional = {"1000000Hz", "100000kHz"},
          .interval = "10",
          .power = "10dBm",
          .points = "3",
          .log = true,
          .runs = "3"},
         {{1 * MHz, 10'000, 10}, {10 * MHz, 10'000, 10}, {100 * MHz, 10'000, 10}},
         3,
         false,
         "log frequency sweep, 3 points, 3 runs"},
        {"points: a frequency as typed, to the millihertz",
         {.positional = {"4.1", "4.1000005"}, .interval = "10", .power = "0", .points = "2"},
         {{4'100'000'000, 1000, 10}, {4'100'000'500, 1000, 10}},
         0,
         false,
         "linear frequency sweep, 2 points"},
        {"level: the stop included",
         {.positional = {"-10", "-7", "1.5"}, .interval = "100", .level = true, .frequency = "100"},
         {{100 * MHz, 100, 100}, {100 * MHz, 141, 100}, {100 * MHz, 199, 100}},
         0,
         false,
         "level sweep, 3 points"},
        {"level downwards, units, a frequency in kHz, once",
         {.positional = {"10dBm", "8dBm", "1dB"},
          .interval = "20ms",
          .level = true,
          .frequency = "12500kHz",
          .once = true},
         {{12'500'000'000, 10'000, 20}, {12'500'000'000, 7943, 20}, {12'500'000'000, 6309, 20}},
         1,
         false,
         "level sweep, 3 points, once"},
        {"list: rows without a dwell take --interval",
         {.interval = "40", .list = "dwells.csv"},
         {{12'500'000'000, 3162, 15}, {100 * MHz, 1000, 40}, {1 * MHz, 3, 60'000}},
         0,
         false,
         "list sweep, 3 points"},
        {"list: no --interval when every row has its dwell, down, twice",
         {.list = "all-dwells.csv", .down = true, .runs = "2"},
         {{2 * MHz, 1000, 30}, {1 * MHz, 1000, 20}},
         2,
         false,
         "list sweep, 2 points, down, 2 runs"},
    };
    return cases;
}

TEST(SweepPlanRequest, ArgumentsGiveThePlan) {
    for (const PlanCase &c : planCases()) {
        SCOPED_TRACE(c.name);
        // An argument set refused by mistake is reported under its case name and the loop goes on.
        // Uncaught, the exception would end the test and leave the later cases unchecked.
        try {
            const dds::cli::SweepRequest request = dds::cli::parseSweep(c.arguments, readList);
            // Guards the dereferences below. A failed ASSERT returns from the whole test, so the
            // cases after it are not run.
            ASSERT_TRUE(request.plan);
            std::vector<Point> cycle;
            for (const auto &point : request.plan->cycle) {
                cycle.push_back({point.millihertz, point.microwatts, point.dwellMs});
                // The expected report is built from the point's own frequency and power, so this
                // shows that the report agrees with the point, not that the point is right. The
                // comparison with the table after the loop does that.
                EXPECT_EQ(hex(point.report), hex(output(point.millihertz, point.microwatts)));
            }
            // Compares number and order of points as well as their values, so a missing, extra or
            // swapped point fails here.
            EXPECT_EQ(cycle, c.cycle);
            EXPECT_EQ(request.plan->runs, c.runs);
            EXPECT_EQ(request.plan->endsOnFirst, c.endsOnFirst);
            EXPECT_EQ(request.plan->kind, c.kind);
        } catch (const BadInput &refused) {
            ADD_FAILURE() << refused.what();
        }
    }
}

// Without a new option the page's own sweep runs, as the page's Start sends it; --count and
// --for do not change that, and go with a plan too.
TEST(SweepPlanRequest, ThePagesSweepStaysThePages) {
    // A step sweep with no option that needs a plan, in contrast to the first case of planCases(),
    // where --once alone turns the same START STEP STOP into one.
    const auto plain = dds::cli::parseSweep(
        {.positional = {"1", "0.5", "3"}, .interval = "100", .power = "-10", .count = "8"},
        readList);
    EXPECT_FALSE(plain.plan);
    // The page's fields are text and keep what was typed, while the interval and count below are
    // already numbers.
    EXPECT_EQ(dds::cli::pageFields(plain).start, "1");
    EXPECT_EQ(dds::cli::pageFields(plain).stop, "3");
    EXPECT_EQ(plain.interval, 100);
    EXPECT_EQ(plain.count, 8);

    // --list is what calls for a plan here. A --for without a unit is in seconds, so "2" becomes
    // 2000 ms.
    const auto planned = dds::cli::parseSweep(
        {.interval = "10", .duration = "2", .list = "all-dwells.csv", .once = true}, readList);
    ASSERT_TRUE(planned.plan);
    EXPECT_EQ(planned.duration, std::chrono::milliseconds(2000));
    // Two rows run once make 2 points. The plan is dereferenced here, hence the ASSERT before it.
    EXPECT_EQ(dds::control::plannedPointCount(*planned.plan), 2u);
}

struct Refusal {
    const char *name;
    SweepArguments arguments;
    // The whole message, compared word for word, so a change of wording in the program needs the
    // same change here. A std::string because two of the messages are put together with 400 zeros.
    std::string message;
};

// The long numbers fail at different stages. 1 followed by 400 zeros exceeds the largest double,
// about 1.8e308, and is refused as a value. -1 followed by 300 zeros still fits, so it gets as far
// as counting points, where a span of 1e300 dB by 1 dB passes the limit of 10000. The page's sweep
// from 1 to 150 MHz by 0.001 would have about 149000 points, and --triangle makes it need a plan.
const std::vector<Refusal> &refusals() {
    // Some sets have more than one fault, and their message fixes which is told first. The first
    // two also lack --power, yet the clash of forms is reported.
    static const std::vector<Refusal> cases = {
        // Which sweep: options of one form with another, and the arguments each form takes.
        {"points and list",
         {.positional = {"1", "3"}, .interval = "10", .points = "3", .list = "dwells.csv"},
         "--points and --list cannot be given together"},
        {"level and points",
         {.positional = {"1", "3"}, .interval = "10", .points = "3", .level = true},
         "--points and --level cannot be given together"},
        {"log without points",
         {.positional = {"1", "1", "3"}, .interval = "10", .power = "0", .log = true},
         "--log goes with --points"},
        {"freq without level",
         {.positional = {"1", "1", "3"}, .interval = "10", .power = "0", .frequency = "10"},
         "--freq goes with --level"},
        {"power with level",
         {.positional = {"-10", "0", "1"},
          .interval = "10",
          .power = "0",
          .level = true,
          .frequency = "10"},
         "--power does not go with --level: its points have the powers START to STOP"},
        {"power with list",
         {.interval = "10", .power = "0", .list = "dwells.csv"},
         "--power does not go with --list: each row has its power"},
        {"step with two values",
         {.positional = {"1", "3"}, .interval = "10", .power = "0"},
         "expected START STEP STOP, got 2 argument(s)"},
        {"points with three values",
         {.positional = {"1", "2", "3"}, .interval = "10", .power = "0", .points = "3"},
         "expected START STOP with --points, got 3 argument(s)"},
        {"level with two values",
         {.positional = {"-10", "0"}, .interval = "10", .level = true, .frequency = "10"},
         "expected START STOP STEP with --level, got 2 argument(s)"},
        {"list with values",
         {.positional = {"1"}, .interval = "10", .list = "dwells.csv"},
         "expected no arguments with --list, got 1 argument(s)"},
        // The values of each form.
        {"points without interval",
         {.positional = {"1", "3"}, .power = "0", .points = "3"},
         "--interval is required (allowed: 10 to 60000 ms)"},
        {"points without power",
         {.positional = {"1", "3"}, .interval = "10", .points = "3"},
         "--power is required (allowed: -25 to 10 dBm)"},
        {"one point",
         {.positional = {"1", "3"}, .interval = "10", .power = "0", .points = "1"},
         "--points '1' is out of range (allowed: 2 to 10000 points)"},
        {"too many points",
         {.positional = {"1", "3"}, .interval = "10", .power = "0", .points = "10001"},
         "--points '10001' is out of range (allowed: 2 to 10000 points)"},
        {"start not a number",
         {.positional = {"abc", "3"}, .interval = "10", .power = "0", .points = "3"},
         "start 'abc' is not a number (allowed: 1 to 200 MHz)"},
        {"stop in volts",
         {.positional = {"1", "3V"}, .interval = "10", .power = "0", .points = "3"},
         "stop '3V' has a wrong unit (allowed: 1 to 200 MHz, 1000 to 200000 kHz or 1000000 to "
         "200000000 Hz)"},
        {"level without freq",
         {.positional = {"-10", "0", "1"}, .interval = "10", .level = true},
         "--freq is required with --level (allowed: 1 to 200 MHz)"},
        {"level step not a number",
         {.positional = {"-10", "0", "x"}, .interval = "10", .level = true, .frequency = "10"},
         "power step 'x' is not a number (allowed: 0 to 35 dB)"},
        {"list needs an interval for a row without a dwell",
         {.list = "dwells.csv"},
         "--interval is required: dwells.csv line 3 has no dwell (allowed: 10 to 60000 ms)"},
        {"list with a bad row",
         {.interval = "10", .list = "bad-row.csv"},
         "bad-row.csv line 3: power '11' not in -25 to 10 dBm"},
        {"list that cannot be read",
         {.interval = "10", .list = "none.csv"},
         "cannot read none.csv: No such file or directory"},
        {"list interval checked though rows have dwells",
         {.interval = "5", .list = "all-dwells.csv"},
         "--interval '5' is out of range (allowed: 10 to 60000 ms)"},
        // Every point checked by planSweep, which names the point.
        {"a point above 200 MHz",
         {.positional = {"1", "250"}, .interval = "10", .power = "0", .points = "3"},
         "point 3: frequency 250 MHz not in 1 to 200 MHz"},
        {"a power below -25 dBm",
         {.positional = {"-30", "0", "1"}, .interval = "10", .level = true, .frequency = "100"},
         "point 1: power -30 dBm not in -25 to 10 dBm"},
        {"a level sweep's frequency below 1 MHz",
         {.positional = {"-10", "0", "1"}, .interval = "10", .level = true, .frequency = "300kHz"},
         "point 1: frequency 0.3 MHz not in 1 to 200 MHz"},
        // Numbers with hundreds of digits: nothing to plan with, no hang, no empty sweep.
        {"a power beyond a double",
         {.positional = {"1" + std::string(400, '0'), "0", "1"},
          .interval = "10",
          .level = true,
          .frequency = "100"},
         "start power '1" + std::string(400, '0') + "' is out of range (allowed: -25 to 10 dBm)"},
        {"a power span beyond any count of points",
         {.positional = {"-1" + std::string(300, '0'), "0", "1"},
          .interval = "10",
          .level = true,
          .frequency = "100"},
         "more than 10000 points"},
        {"a power step of zero",
         {.positional = {"-10", "0", "0"}, .interval = "10", .level = true, .frequency = "100"},
         "the power step must be above 0 dB"},
        {"a page's sweep too long to plan",
         {.positional = {"1", "0.001", "150"}, .interval = "10", .power = "0", .triangle = true},
         "more than 10000 points from start to stop"},
        // The ends.
        {"once and runs",
         {.positional = {"1", "1", "3"}, .interval = "10", .power = "0", .once = true, .runs = "2"},
         "--once and --runs cannot be given together"},
        {"no runs",
         {.positional = {"1", "1", "3"}, .interval = "10", .power = "0", .runs = "0"},
         "--runs '0' is out of range (allowed: 1 to 2000000000 runs)"},
        {"half a run",
         {.positional = {"1", "1", "3"}, .interval = "10", .power = "0", .runs = "1.5"},
         "--runs '1.5' is not a whole number (allowed: 1 to 2000000000 runs)"},
        {"for and count with a plan",
         {.interval = "10", .duration = "1", .count = "3", .list = "all-dwells.csv"},
         "--for and --count cannot be given together"},
    };
    return cases;
}

TEST(SweepPlanRequest, Refusals) {
    for (const Refusal &c : refusals()) {
        SCOPED_TRACE(c.name);
        try {
            dds::cli::parseSweep(c.arguments, readList);
            // Reached when parseSweep returns instead of throwing. ADD_FAILURE does not throw or
            // return, so the remaining sets are still tried.
            ADD_FAILURE() << "accepted";
        } catch (const BadInput &refused) {
            // Other exception types are not caught above: they fail the test and end the loop, so
            // a refusal has to arrive as BadInput.
            EXPECT_EQ(std::string(refused.what()), c.message);
        }
    }
}

} // namespace
