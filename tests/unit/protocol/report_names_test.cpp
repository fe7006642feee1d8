// SPDX-License-Identifier: MIT
#include "protocol/report_codec.h"
#include "protocol/report_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dds::protocol {
namespace {

// Every report a page sends is named by what it sets, whatever the values it carries: a
// configuration report by its one setting, the control mode by the bits it shares with the
// code.
TEST(ReportNames, NamesWhatEachReportSets) {
    const struct {
        OutputReport report;
        std::string name;
    } cases[] = {
        {encodeCommand(CMD_STATUS, 0, 0), "status request"},
        {encodeControlMode(0, 1), "control mode"},
        {encodeControlMode(1, 1), "control mode"},
        {encodeControlMode(0, 0), "control mode"},
        {encodeClockSource(0, 1), "clock source"},
        {encodeClockSource(1, 1), "clock source"},
        {encodePllConfig(3, 5, 1), "PLL"},
        {encodePllConfig(0, 0, 1), "PLL"},
        {encodeCorrectionState(1, 1), "power correction state"},
        {encodeSampleClock(2, 1), "sample clock"},
        {encodeCommand(CMD_OUTPUT, 12'500'000'000, 3162), "output frequency and power"},
        {encodeCommand(CMD_PRESET + 1, 10'000'000'000, 10'000), "preset 1"},
        {encodeCommand(CMD_PRESET + PresetCount, 0, 0), "preset 4"},
        {encodeCommand(CMD_CORRECTION, 0, 5000), "correction point 1"},
        {encodeCommand(CMD_CORRECTION + CorrectionPointCount - 1, 0, 5000), "correction point 13"},
        {encodeCommand(0x3C, 0, 0), "report 60"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(reportName(c.report), c.name);
    }
}

TEST(ReportNames, ListsInOrder) {
    EXPECT_EQ(reportNames({}), "");
    EXPECT_EQ(reportNames({encodeControlMode(0, 1), encodeClockSource(0, 1),
                           encodeCommand(CMD_OUTPUT, 0, 0)}),
              "control mode, clock source, output frequency and power");
}

} // namespace
} // namespace dds::protocol
