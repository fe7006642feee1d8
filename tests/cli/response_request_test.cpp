// SPDX-License-Identifier: MIT
// `dds-ctl response`'s arguments: the sweep's plan, point for point, with the run's own
// settings, or the one line that refuses them before anything is sent.

#include "cli/exit_codes.h"
#include "cli/response_command.h"
#include "cli/sweep_command.h"

#include <gtest/gtest.h>

namespace {

using dds::cli::ResponseArguments;

// Checks how the arguments of `dds-ctl response` become a request, with no generator or meter
// involved. The two helpers supply the input: a complete three-point sweep, and list rows that
// need no file on disk. One test holds the parsed plan against the one parseSweep builds from the
// same arguments, so the two commands cannot drift apart, then checks the settings given and the
// defaults. The other runs a table of bad arguments and compares each refusal's whole text.
ResponseArguments points(ResponseArguments more = {}) {
    more.positional = {"1", "100"};
    more.points = "3";
    more.log = true;
    more.power = "0";
    if (!more.meter)
        more.meter = "scpi://meter";
    return more;
}

// Serves two fixed rows under the name rows.csv and refuses another name as an unreadable file.
// The second row leaves its dwell out, so both row forms go through the parser.
dds::cli::SweepList noList(const std::string &file) {
    if (file != "rows.csv")
        throw dds::cli::BadInput("cannot read " + file);
    return dds::cli::sweepListFromCsv("12500000,5,15\n100000000,-3\n", file);
}

TEST(ResponseRequest, TheSweepsPlanWithTheRunsSettings) {
    const dds::cli::SweepRequest sweep = dds::cli::parseSweep({.positional = {"1", "100"},
                                                               .interval = "10",
                                                               .power = "0",
                                                               .points = "3",
                                                               .log = true,
                                                               .once = true});
    const dds::cli::ResponseRequest request =
        dds::cli::parseResponse(points({.meterTune = "SENS:FREQ:CENT {hz}",
                                        .meterPrepare = "CALC:MARK1:MAX",
                                        .meterRead = "CALC:MARK1:Y?",
                                        .meterTimeout = "500",
                                        .settle = "0",
                                        .average = "4"}));
    // The sizes must agree before the loop indexes both plans. Three logarithmic points from 1 to
    // 100 MHz are 1, 10 and 100 MHz.
    ASSERT_EQ(request.plan.size(), sweep.plan->cycle.size());
    for (std::size_t i = 0; i < request.plan.size(); ++i)
        EXPECT_EQ(request.plan[i].report, sweep.plan->cycle[i].report) << i;
    EXPECT_EQ(request.meter, "scpi://meter");
    EXPECT_EQ(request.detector.tuneCommand, "SENS:FREQ:CENT {hz}");
    EXPECT_EQ(request.detector.prepareCommand, "CALC:MARK1:MAX");
    EXPECT_EQ(request.detector.readCommand, "CALC:MARK1:Y?");
    EXPECT_EQ(request.detector.timeout, std::chrono::milliseconds(500));
    EXPECT_EQ(request.settings.settle, std::chrono::milliseconds(0));
    EXPECT_EQ(request.settings.average, 4);

    // The defaults: a power meter's commands, 50 ms, one reading.
    const dds::cli::ResponseRequest plain = dds::cli::parseResponse(points());
    EXPECT_EQ(plain.detector.tuneCommand, "SENS:FREQ {hz}");
    EXPECT_EQ(plain.detector.readCommand, "MEAS:POW?");
    EXPECT_EQ(plain.settings.settle, std::chrono::milliseconds(50));
    EXPECT_EQ(plain.settings.average, 1);

    // A list's rows, each with its power; their dwell is no part of a response.
    const dds::cli::ResponseRequest listed =
        dds::cli::parseResponse({.list = "rows.csv", .meter = "tinysa:/dev/ttyACM0"}, noList);
    ASSERT_EQ(listed.plan.size(), 2u);
    // The list gives Hz, the plan holds millihertz: 12500000 Hz times 1000. The row's 5 dBm is
    // 10^0.5 = 3.162 mW, held as 3162 whole microwatts.
    EXPECT_EQ(listed.plan[0].millihertz, 12'500'000'000);
    EXPECT_EQ(listed.plan[0].microwatts, 3162);
    // The row asks for 15 ms and the plan still says 10, which shows that the list's dwell was not
    // carried over.
    EXPECT_EQ(listed.plan[0].dwellMs, 10);
}

TEST(ResponseRequest, RefusedBeforeAnythingIsSent) {
    // In the 1 to 300 MHz case only the last of the three points leaves the range, so the refusal
    // names point 3, counting from 1.
    const std::vector<std::pair<ResponseArguments, std::string>> cases = {
        {{.positional = {"1", "100"}, .power = "0", .meter = "scpi://m"},
         "expected START STOP --points N or --list FILE"},
        {points({.meter = std::nullopt}), ""},
        {points({.settle = "70000"}), "--settle '70000' is out of range (allowed: 0 to 60000 ms)"},
        {points({.settle = "-1"}), "--settle '-1' is out of range (allowed: 0 to 60000 ms)"},
        {points({.average = "0"}), "--average '0' is out of range (allowed: 1 to 10000 readings)"},
        {points({.average = "1.5"}),
         "--average '1.5' is not a whole number (allowed: 1 to 10000 readings)"},
        {points({.meterTimeout = "0"}),
         "--meter-timeout '0' is out of range (allowed: 1 to 600000 ms)"},
        {{.positional = {"1", "300"}, .points = "3", .power = "0", .meter = "scpi://m"},
         "point 3: frequency 300 MHz not in 1 to 200 MHz"},
        {{.positional = {"1", "100"}, .points = "3", .meter = "scpi://m"},
         "--power is required (allowed: -25 to 10 dBm)"},
        {{.list = "rows.csv", .power = "0", .meter = "scpi://m"},
         "--power does not go with --list: each row has its power"},
    };
    // Taken by copy, because the case without a meter is edited below and the table is const.
    for (auto [arguments, why] : cases) {
        if (why.empty()) {
            arguments.meter.reset();
            why = "--meter is required: scpi://HOST[:PORT], usbtmc:/dev/usbtmcN or "
                  "tinysa:/dev/ttyACMN";
        }
        // Only BadInput counts as a refusal; an exception of another type is not caught here and
        // fails the test.
        try {
            dds::cli::parseResponse(arguments, noList);
            ADD_FAILURE() << "not refused: " << why;
        } catch (const dds::cli::BadInput &refused) {
            EXPECT_EQ(std::string(refused.what()), why);
        }
    }
}

} // namespace
