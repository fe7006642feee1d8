// SPDX-License-Identifier: MIT
// SYST:STAT?'s answer, written by the server and read by dds-ctl --connect: the status a
// report gives survives the trip whole, and a text that is no answer is refused.

#include "protocol/report_codec.h"
#include "scpi/status_answer.h"
#include "support/wire_text.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using dds::protocol::decodeStatus;
using dds::protocol::StatusReading;

// Compares field by field so that the round trip below is checked on the whole reading. A field
// added to StatusReading must be added here too, or its loss on the way would go unnoticed. The
// operator lives outside dds::protocol, where lookup from inside a gtest template would not find
// it, so the test applies == itself.
bool operator==(const StatusReading &a, const StatusReading &b) {
    return a.frequencyMillihertz == b.frequencyMillihertz &&
           a.powerMicrowatts == b.powerMicrowatts && a.externalClock == b.externalClock &&
           a.powerSupplyAttached == b.powerSupplyAttached && a.ackBit == b.ackBit &&
           a.frontPanelControl == b.frontPanelControl && a.pllActive == b.pllActive &&
           a.chargePumpIndex == b.chargePumpIndex && a.correctionActive == b.correctionActive;
}

TEST(StatusAnswer, EveryFieldOfAReportGoesAndComesBack) {
    // In the first row the five bytes after the first, 00 E8 76 48 17, are the frequency with the
    // low byte first: 0x174876E800 mHz, or 100000000.000 Hz. The next two, 10 27, are 0x2710, or
    // 10000 µW, answered as 10.00 dBm as well. Zero power has no level in dBm, so the second row
    // answers -9.9E37 there.
    const std::pair<const char *, const char *> cases[] = {
        // The simulated generator's first report.
        {"00 00 E8 76 48 17 10 27 F2", "100000000.000,10.00,10000,INT,SOFT,1,150,1,1,0"},
        {"00 01 DD 0E E9 02 00 00 0D", "12500000.001,-9.9E37,0,EXT,PAN,0,75,0,0,1"},
        {"00 00 CA 9A 3B 00 64 00 22", "1000000.000,-10.00,100,INT,SOFT,0,100,0,1,0"},
        // Every flag set, and the largest numbers a report holds.
        {"00 FF FF FF FF FF FF FF FF", "1099511627.775,18.16,65535,EXT,PAN,1,150,1,1,1"},
    };
    for (const auto &[report, answer] : cases) {
        SCOPED_TRACE(answer);
        const StatusReading reading = decodeStatus(dds::test::hexReport(report));
        // The answer carries the microwatts beside the dBm because the rounded level can't give
        // them back: 18.16 dBm alone would be about 65460 µW, not 65535.
        EXPECT_EQ(dds::scpi::statusAnswer(reading), answer);
        const auto read = dds::scpi::readStatusAnswer(answer);
        ASSERT_TRUE(read);
        EXPECT_TRUE(*read == reading);
    }
}

TEST(StatusAnswer, RefusesWhatIsNoAnswer) {
    // Each text breaks one rule of the format: ten fields, three decimals in the frequency,
    // microwatts that fit 16 bits, a known charge pump current, 0 or 1 for a flag, no empty field,
    // short keywords.
    for (const char *answer : {"", "0", "100000000.000,10.00,10000,INT,SOFT,1,150,1,1",
                               "100000000.000,10.00,10000,INT,SOFT,1,150,1,1,0,0",
                               "100000000.5,10.00,10000,INT,SOFT,1,150,1,1,0",
                               "100000000,10.00,10000,INT,SOFT,1,150,1,1,0",
                               "100000000.000,10.00,70000,INT,SOFT,1,150,1,1,0",
                               "100000000.000,10.00,10000,INT,SOFT,1,80,1,1,0",
                               "100000000.000,10.00,10000,INT,SOFT,ON,150,1,1,0",
                               "100000000.000,10.00,,INT,SOFT,1,150,1,1,0",
                               "100000000.000,10.00,10000,EXTERNAL,SOFT,1,150,1,1,0"}) {
        SCOPED_TRACE(answer);
        EXPECT_FALSE(dds::scpi::readStatusAnswer(answer));
    }
}

} // namespace
