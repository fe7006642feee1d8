// SPDX-License-Identifier: MIT
#include "sim/simulated_generator.h"
#include "support/wire_text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <vector>

namespace dds::sim {

// Feeds raw 9-byte reports to a SimulatedGenerator without any bus and checks the state, status
// bytes, queued answers and wire log that result. Reports go in through receive(), which changes
// the state, queues an answer for a status request and logs the report. The acknowledge bit flips
// once for each accepted command, so expected values depend on how many commands came before. This
// printer sits outside the unnamed namespace, beside GeneratorState, so that GoogleTest finds it
// by argument-dependent lookup and shows readable states when a comparison fails.
void PrintTo(const GeneratorState &s, std::ostream *out) {
    *out << "{f=" << s.frequencyMillihertz << " p=" << s.powerMicrowatts
         << " ext=" << s.externalClock << " front=" << s.frontPanel
         << " mult=" << int(s.pllMultiplier) << " pump=" << int(s.chargePumpIndex)
         << " fs=" << int(s.sampleClockIndex) << " corrOn=" << s.correctionOn << " corr=[";
    for (auto v : s.correction)
        *out << v << ' ';
    *out << "] presets=[";
    for (std::size_t i = 0; i < s.presetFrequency.size(); ++i)
        *out << s.presetFrequency[i] << '/' << s.presetPower[i] << ' ';
    *out << "] ack=" << s.ackBit << " supply=" << s.powerSupply << '}';
}

namespace {

using dds::test::hexReport;
using dds::test::hexText;

constexpr const char *StatusRequest = "00 00 00 00 00 00 00 00 00";
constexpr const char *FrontPanel = "00 72 00 00 00 00 00 00 00";
constexpr const char *Software = "00 32 00 00 00 00 00 00 00";
// Bytes 2 to 6 hold the frequency in millihertz, low byte first: 00 DD 0E E9 02 is 0x2E90EDD00, or
// 12'500'000'000. Bytes 7 and 8 hold the power in microwatts the same way: 5A 0C is 0x0C5A, or
// 3162.
constexpr const char *Output12_5MHz = "00 20 00 DD 0E E9 02 5A 0C";
// The frequency starts at byte 1 here, one byte earlier than in an output command: 00 E8 76 48 17
// is 100'000'000'000. Power follows in bytes 6 and 7 (10 27 is 10'000), and byte 8 holds the
// flags.
constexpr const char *FactoryStatus = "00 00 E8 76 48 17 10 27 F2";

// Reads the state of a fresh generator, so the cases below state only their differences.
// StartsWithFactorySettings pins the main values themselves.
GeneratorState factoryState() {
    return SimulatedGenerator().state();
}

void receiveAll(SimulatedGenerator &generator, const std::vector<const char *> &reports) {
    for (const char *report : reports)
        generator.receive(hexReport(report));
}

TEST(SimulatedGeneratorTest, StartsWithFactorySettings) {
    const GeneratorState state = factoryState();
    EXPECT_EQ(state.frequencyMillihertz, 100'000'000'000u);
    EXPECT_EQ(state.powerMicrowatts, 10'000);
    EXPECT_EQ(state.correction,
              (std::array<std::uint16_t, protocol::CorrectionPointCount>{
                  8000, 8000, 6800, 6800, 7100, 7500, 7900, 8100, 8500, 9000, 9200, 9400, 10000}));
    EXPECT_EQ(state.presetFrequency,
              (std::array<std::uint64_t, protocol::PresetCount>{10'000'000'000, 20'000'000'000,
                                                                30'000'000'000, 40'000'000'000}));
    EXPECT_EQ(state.presetPower,
              (std::array<std::uint16_t, protocol::PresetCount>{10'000, 10'000, 10'000, 10'000}));
    EXPECT_FALSE(state.ackBit);
    EXPECT_TRUE(state.powerSupply);
}

// One row of the table: the reports go to a fresh generator in order, and change turns a factory
// state into the state expected after the last of them.
struct CommandCase {
    const char *name;
    std::vector<const char *> reports;
    std::function<void(GeneratorState &)> change; // from the factory state
};

TEST(SimulatedGeneratorTest, AppliesEachCommand) {
    const std::vector<CommandCase> cases = {
        {"output",
         {Output12_5MHz},
         [](auto &s) {
             // Code 0x20 sets frequency and power together, and as a single accepted command it
             // leaves the acknowledge bit set.
             s.frequencyMillihertz = 12'500'000'000;
             s.powerMicrowatts = 3162;
             s.ackBit = true;
         }},
        {"output 200 MHz",
         {"00 20 00 D0 ED 90 2E 10 27"},
         [](auto &s) {
             s.frequencyMillihertz = 200'000'000'000;
             s.ackBit = true;
         }},
        {"output, full fields",
         {"00 20 FF FF FF FF FF FF FF"},
         [](auto &s) {
             // All 40 frequency bits and all 16 power bits are kept, so the generator does not
             // clamp values to a range.
             s.frequencyMillihertz = 0xFF'FFFF'FFFF;
             s.powerMicrowatts = 0xFFFF;
             s.ackBit = true;
         }},
        {"output ignored under front panel",
         {FrontPanel, Output12_5MHz},
         [](auto &s) {
             // Only the switch to the front panel flips the bit. The ignored output neither
             // changes the settings nor acknowledges, otherwise the bit would be back to false.
             s.frontPanel = true;
             s.ackBit = true;
         }},
        {"output obeyed again under software",
         {FrontPanel, Software, Output12_5MHz},
         [](auto &s) {
             // Three accepted commands flip the bit three times, which leaves it set.
             s.frequencyMillihertz = 12'500'000'000;
             s.powerMicrowatts = 3162;
             s.ackBit = true;
         }},
        {"control mode without apply bit",
         {"00 52 00 00 00 00 00 00 00"},
         [](auto &s) { s.ackBit = true; }},
        {"clock source external",
         {"00 12 03 00 00 00 00 00 00"},
         [](auto &s) {
             // In byte 2, bit 0 applies the field and bit 1 selects the external clock: 03
             // switches to external, 01 back to internal, and 02 changes nothing but is still
             // acknowledged.
             s.externalClock = true;
             s.ackBit = true;
         }},
        {"clock source without apply bit",
         {"00 12 02 00 00 00 00 00 00"},
         [](auto &s) { s.ackBit = true; }},
        {"clock source back to internal",
         {"00 12 03 00 00 00 00 00 00", "00 12 01 00 00 00 00 00 00"},
         [](auto &) {}},
        {"PLL 12 x, 100 uA",
         {"00 12 00 39 00 00 00 00 00"},
         [](auto &s) {
             // Byte 3 carries the apply bit in bit 0, the multiplier from bit 1 and the charge
             // pump index from bit 5: 12 * 2 + 1 * 32 + 1 = 57, which is 0x39.
             s.pllMultiplier = 12;
             s.chargePumpIndex = 1;
             s.ackBit = true;
         }},
        {"PLL disabled, 75 uA",
         {"00 12 00 01 00 00 00 00 00"},
         [](auto &s) {
             s.pllMultiplier = 0;
             s.chargePumpIndex = 0;
             s.ackBit = true;
         }},
        {"PLL without apply bit", {"00 12 00 38 00 00 00 00 00"}, [](auto &s) { s.ackBit = true; }},
        // 16 x with 75 uA shares its byte with "disabled" with 100 uA.
        {"PLL 16 x reads as disabled, 100 uA",
         {"00 12 00 21 00 00 00 00 00"},
         [](auto &s) {
             // The multiplier 16 * 2 gives 0x20, the same bit as charge pump index 1, so 0x21 can
             // only be read one way.
             s.pllMultiplier = 0;
             s.chargePumpIndex = 1;
             s.ackBit = true;
         }},
        {"correction off, then on without apply bit",
         {"00 12 00 00 01 00 00 00 00", "00 12 00 00 02 00 00 00 00"},
         [](auto &s) { s.correctionOn = false; }},
        {"sample clock 320 MHz",
         {"00 12 00 00 00 03 00 00 00"},
         [](auto &s) {
             // Byte 5 works like the clock byte: 03 is the value 1 with the apply bit, while 02 in
             // the next case lacks that bit and leaves the index alone.
             s.sampleClockIndex = 1;
             s.ackBit = true;
         }},
        {"sample clock without apply bit",
         {"00 12 00 00 00 02 00 00 00"},
         [](auto &s) { s.ackBit = true; }},
        {"every field in one report",
         {"00 72 03 39 01 03 00 00 00"},
         [](auto &s) {
             // The command byte carries the control mode too: 0x72 is 0x12 plus 0x20 to apply and
             // 0x40 for the front panel. One report is one acknowledgement, however many fields it
             // changes.
             s.frontPanel = true;
             s.externalClock = true;
             s.pllMultiplier = 12;
             s.chargePumpIndex = 1;
             s.correctionOn = false;
             s.sampleClockIndex = 1;
             s.ackBit = true;
         }},
        {"config ignores trailing bytes",
         {"00 12 00 00 00 00 FF FF FF"},
         [](auto &s) { s.ackBit = true; }},
        {"preset 1",
         {"00 21 00 DD 0E E9 02 5A 0C"},
         [](auto &s) {
             // Codes 0x21 to 0x24 store presets 1 to 4 at index 0 to 3. The current output stays
             // as it was.
             s.presetFrequency[0] = 12'500'000'000;
             s.presetPower[0] = 3162;
             s.ackBit = true;
         }},
        {"preset 4",
         {"00 24 00 D0 ED 90 2E 03 00"},
         [](auto &s) {
             s.presetFrequency[3] = 200'000'000'000;
             s.presetPower[3] = 3;
             s.ackBit = true;
         }},
        {"preset stored under front panel",
         {FrontPanel, "00 23 00 DD 0E E9 02 5A 0C"},
         [](auto &s) {
             // Unlike an output command, storing a preset is accepted under the front panel. It is
             // the second accepted command, so the acknowledge bit is back to false and is not set
             // here.
             s.frontPanel = true;
             s.presetFrequency[2] = 12'500'000'000;
             s.presetPower[2] = 3162;
         }},
        {"first correction point",
         {"00 25 00 00 00 00 00 10 27"},
         [](auto &s) {
             // Codes 0x25 to 0x31 address the 13 correction points, index 0 to 12. The value sits
             // in bytes 7 and 8, where an output command has its power.
             s.correction[0] = 10'000;
             s.ackBit = true;
         }},
        {"last correction point",
         {"00 31 00 00 00 00 00 00 00"},
         [](auto &s) {
             // Zero is stored like another value. Code 0x31 is the last point; the next code,
             // 0x32, is already a config command.
             s.correction[12] = 0;
             s.ackBit = true;
         }},
        {"status request", {StatusRequest}, [](auto &) {}},
        {"unknown codes",
         {"00 01 00 DD 0E E9 02 5A 0C", "00 11 03 39 01 03 00 00 00", "00 13 03 39 01 03 00 00 00",
          "00 1F 00 DD 0E E9 02 5A 0C", "00 33 00 DD 0E E9 02 5A 0C", "00 92 03 39 01 03 00 00 00",
          "00 F2 03 39 01 03 00 00 00", "00 FF FF FF FF FF FF FF FF"},
         [](auto &) {}},
    };
    for (const CommandCase &c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedGenerator generator;
        receiveAll(generator, c.reports);
        GeneratorState expected = factoryState();
        c.change(expected);
        // Compares the whole state, so a command that also disturbs an unrelated field fails its
        // case.
        EXPECT_EQ(generator.state(), expected);
    }
}

TEST(SimulatedGeneratorTest, TogglesAcknowledgeBitForEachAcceptedCommand) {
    const struct {
        const char *report;
        bool ackAfter;
    } steps[] = {
        {StatusRequest, false},
        {Output12_5MHz, true},
        {StatusRequest, true},
        {"00 7F 00 00 00 00 00 00 00", true}, // unknown
        {FrontPanel, false},
        {Output12_5MHz, false}, // ignored under front panel
        {"00 21 00 DD 0E E9 02 5A 0C", true},
        {"00 25 00 00 00 00 00 10 27", false},
        {Software, true},
        {Output12_5MHz, false},
    };
    // One generator serves all steps, so each ackAfter builds on the rows before it; inserting or
    // moving an accepted command shifts every later value.
    SimulatedGenerator generator;
    for (const auto &step : steps) {
        SCOPED_TRACE(step.report);
        generator.receive(hexReport(step.report));
        // Reading the status directly sends no report, so the check itself changes neither the
        // state nor the log.
        EXPECT_EQ((generator.statusReport()[8] & protocol::status_flag::Ack) != 0, step.ackAfter);
    }
}

TEST(SimulatedGeneratorTest, StatusReportBytes) {
    const struct {
        const char *name;
        std::vector<const char *> reports;
        bool powerSupply;
        const char *expected;
    } cases[] = {
        {"factory", {}, true, FactoryStatus},
        {"external clock, PLL 5 x at 125 uA",
         {"00 12 03 00 00 00 00 00 00", "00 12 00 4B 00 00 00 00 00"},
         true,
         "00 00 E8 76 48 17 10 27 D3"},
        {"12.5 MHz, 3162 uW", {Output12_5MHz}, true, "00 00 DD 0E E9 02 5A 0C F6"},
        {"200 MHz, 3 uW", {"00 20 00 D0 ED 90 2E 03 00"}, true, "00 00 D0 ED 90 2E 03 00 F6"},
        {"no supply, PLL and correction off, front panel",
         {"00 12 00 01 00 00 00 00 00", "00 12 00 00 01 00 00 00 00", FrontPanel},
         false,
         "00 00 E8 76 48 17 10 27 0C"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedGenerator generator;
        receiveAll(generator, c.reports);
        // The supply is set on the generator directly, not by a report, so it does not count
        // towards the acknowledge bit. In the last case three commands leave that bit (0x04) set
        // in 0C; in the external clock case two commands leave it clear in D3.
        generator.setPowerSupply(c.powerSupply);
        EXPECT_EQ(hexText(generator.statusReport()), c.expected);
    }
}

TEST(SimulatedGeneratorTest, AnswersEachStatusRequestWithTheStateAtThatTime) {
    SimulatedGenerator generator;
    receiveAll(generator, {StatusRequest, Output12_5MHz, StatusRequest});
    auto first = generator.takeAnswer();
    auto second = generator.takeAnswer();
    ASSERT_TRUE(first && second);
    // The output command arrived before this answer was taken, yet the answer shows factory
    // values: it is built when the request is received, not when it is read.
    EXPECT_EQ(hexText(*first), FactoryStatus);
    EXPECT_EQ(hexText(*second), "00 00 DD 0E E9 02 5A 0C F6");
    EXPECT_FALSE(generator.takeAnswer());
}

TEST(SimulatedGeneratorTest, WithheldAnswersAreNeverSent) {
    SimulatedGenerator generator;
    generator.setWithholdAnswers(true);
    receiveAll(generator, {StatusRequest, StatusRequest});
    EXPECT_FALSE(generator.takeAnswer());
    EXPECT_EQ(generator.wireLog().size(), 2u);

    generator.setWithholdAnswers(false);
    generator.receive(hexReport(StatusRequest));
    // Exactly one answer comes out, for the new request. The two requests received while answers
    // were withheld are lost, not postponed.
    EXPECT_TRUE(generator.takeAnswer());
    EXPECT_FALSE(generator.takeAnswer());
}

TEST(SimulatedGeneratorTest, UnreadAnswersStopQueueingAtTheBufferSize) {
    SimulatedGenerator generator;
    // Sends five requests more than the queue holds; the surplus must not grow it.
    for (std::size_t i = 0; i < SimulatedGenerator::MaxQueuedAnswers + 5; ++i)
        generator.receive(hexReport(StatusRequest));
    std::size_t answers = 0;
    while (generator.takeAnswer())
        ++answers;
    EXPECT_EQ(answers, SimulatedGenerator::MaxQueuedAnswers);
}

TEST(SimulatedGeneratorTest, WireLogKeepsEveryReportInOrderWithItsTime) {
    SimulatedGenerator generator;
    const std::vector<const char *> reports = {StatusRequest, "00 FF 01 02 03 04 05 06 07",
                                               Output12_5MHz, FrontPanel};
    const auto before = std::chrono::steady_clock::now();
    receiveAll(generator, reports);
    const auto after = std::chrono::steady_clock::now();

    const std::vector<WireEntry> log = generator.wireLog();
    ASSERT_EQ(log.size(), reports.size());
    auto previous = before;
    for (std::size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(hexText(log[i].report), reports[i]);
        // Equal times are allowed, since reports received in quick succession can share a clock
        // reading.
        EXPECT_GE(log[i].at, previous);
        previous = log[i].at;
    }
    EXPECT_LE(previous, after);

    generator.clearWireLog();
    // Clearing empties the log without stopping it: the next report becomes entry 0.
    EXPECT_TRUE(generator.wireLog().empty());
    generator.receive(hexReport(Software));
    ASSERT_EQ(generator.wireLog().size(), 1u);
    EXPECT_EQ(hexText(generator.wireLog()[0].report), Software);
}

} // namespace
} // namespace dds::sim
