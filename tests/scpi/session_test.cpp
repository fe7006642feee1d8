// SPDX-License-Identifier: MIT
#include "session_harness.h"

#include "scpi/error_queue.h"
#include "scpi/line_assembler.h"
#include "support/case_names.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace dds::scpi;
using scpi_test::SessionHarness;

namespace {

TEST(Session, OpcQueryAnswersOnceTheReportsAreWritten) {
    SessionHarness h;
    h.instrument.writesAtOnce = false;
    EXPECT_EQ(h.send("FREQ 10MHZ;*OPC?;:POW?"), "");
    EXPECT_TRUE(h.session.busy());
    // A message that comes meanwhile waits its turn.
    h.session.receive("*IDN?");
    EXPECT_TRUE(h.output.empty());
    h.instrument.status = dds::protocol::StatusReading{};
    h.instrument.status->powerMicrowatts = 1000;
    h.instrument.writeAll();
    EXPECT_EQ(h.output, std::vector<std::string>{"1;0.00\n"});
    // The message sent reports: the next one waits until they are written.
    EXPECT_TRUE(h.session.busy());
    h.instrument.writeAll();
    EXPECT_FALSE(h.session.busy());
    EXPECT_EQ(h.output,
              (std::vector<std::string>{"1;0.00\n", "dds-panel,DDS generator,SN-42,1.0.0\n"}));
}

// Just after the generator was taken, a set that leaves fields to the generator's report and a
// query of it wait for the first report instead of being refused; once no report is expected
// any more, they are refused as before.
TEST(Session, WhatNeedsTheFirstStatusReportWaitsForIt) {
    struct Case {
        const char *name;
        bool reportComes;
        std::string answer;
        std::size_t submissions;
    };
    const Case cases[] = {
        {"the report comes", true, "0,\"No error\";100000000.000;0,\"No error\"\n", 1},
        {"no report comes", false,
         "-230,\"Data corrupt or stale;no status report yet\";-230,\"Data corrupt or "
         "stale;no status report yet\"\n",
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SessionHarness h;
        const auto report = h.instrument.status;
        h.instrument.status.reset();
        h.instrument.pending = true;
        EXPECT_EQ(h.send("FREQ 12.5MHZ;:SYST:ERR?;:FREQ?;:SYST:ERR?"), "");
        h.session.receive("*IDN?");
        EXPECT_TRUE(h.instrument.submissions.empty());
        EXPECT_TRUE(h.session.busy());
        if (c.reportComes)
            h.instrument.status = report;
        h.instrument.settleStatus();
        EXPECT_EQ(h.instrument.submissions.size(), c.submissions);
        // The rest of the message and the next one go on, in order.
        EXPECT_EQ(h.output,
                  (std::vector<std::string>{c.answer, "dds-panel,DDS generator,SN-42,1.0.0\n"}));
    }
}

TEST(Session, WaiHoldsTheRestOfTheMessage) {
    SessionHarness h;
    h.instrument.writesAtOnce = false;
    h.send("FREQ 10MHZ;*WAI;:POW 5");
    EXPECT_EQ(h.instrument.submissions.size(), 1U);
    h.instrument.writeAll();
    EXPECT_EQ(h.instrument.submissions.size(), 2U);
    h.send("*OPC;*ESR?");
    while (h.session.busy())
        h.instrument.writeAll();
    EXPECT_EQ(h.output.back(), "1\n");
}

TEST(Session, AClientIsHeldToTheGeneratorsPace) {
    SessionHarness h;
    h.instrument.writesAtOnce = false;
    h.session.receive("FREQ 10MHZ");
    h.session.receive("POW 5;*IDN?");
    h.session.receive("SYST:ERR?");
    EXPECT_EQ(h.instrument.submissions.size(), 1U);
    EXPECT_TRUE(h.output.empty());
    h.instrument.writeAll();
    EXPECT_EQ(h.instrument.submissions.size(), 2U);
    EXPECT_EQ(h.output.size(), 1U); // *IDN? answered; SYST:ERR? waits for POW's reports
    h.instrument.writeAll();
    EXPECT_EQ(h.output.back(), "0,\"No error\"\n");
    EXPECT_FALSE(h.session.busy());
    // Queries alone send nothing and hold nothing.
    h.session.receive("FREQ?");
    h.session.receive("POW?");
    EXPECT_EQ(h.output.size(), 4U);
}

TEST(Session, IdleIsToldWhenAWaitEndsLater) {
    SessionHarness h;
    h.instrument.writesAtOnce = false;
    int idles = 0;
    h.session.onIdle = [&] { ++idles; };
    h.send("*OPC?");
    EXPECT_EQ(idles, 0);
    h.instrument.writeAll();
    EXPECT_EQ(idles, 1);
    h.instrument.writesAtOnce = true;
    h.send("*OPC?"); // ends at once: nothing to resume
    EXPECT_EQ(idles, 1);
}

TEST(Session, ANoticeAfterTheClientWentAwayIsHarmless) {
    scpi_test::FakeInstrument instrument;
    instrument.writesAtOnce = false;
    Dispatcher dispatcher(instrument, "1");
    {
        ClientSession session(dispatcher, [](const std::string &) {});
        session.receive("FREQ 10MHZ;*OPC?");
    }
    instrument.writeAll();
    EXPECT_EQ(instrument.submissions.size(), 1U);
}

// The error queue and the status registers are the instrument's, as IEEE 488.2 has them: a
// client reads what another caused, and *CLS from any of them clears them for all. A command
// error still ends only the message of the client that made it.
TEST(Session, ClientsShareThePagesTheErrorQueueAndTheStatusRegisters) {
    scpi_test::FakeInstrument instrument;
    Dispatcher dispatcher(instrument, "1");
    std::vector<std::string> a, b;
    ClientSession first(dispatcher, [&](const std::string &r) { a.push_back(r); });
    ClientSession second(dispatcher, [&](const std::string &r) { b.push_back(r); });
    first.receive("PLL:MULT 20;:BOGUS;:PLL:MULT 4");
    second.receive("PLL:MULT?;:SYST:ERR?;*ESR?;*ESR?");
    EXPECT_EQ(b, std::vector<std::string>{"20;-113,\"Undefined header;:BOGUS\";32;0\n"});
    b.clear();

    first.receive("FREQ 300MHZ;*ESE 16;*SRE 32;*OPC");
    second.receive("*ESE?;*SRE?;*STB?;SYST:ERR:COUN?");
    EXPECT_EQ(b, std::vector<std::string>{"16;32;100;1\n"});
    b.clear();
    second.receive("*CLS");
    first.receive("SYST:ERR:COUN?;*ESR?;*STB?;*ESE?");
    EXPECT_EQ(a, std::vector<std::string>{"0;0;0;16\n"});
    EXPECT_EQ(b, std::vector<std::string>{});
}

TEST(ErrorQueue, OverflowKeepsTheOldestAndMarksTheLast) {
    SessionHarness h;
    // Errors from two clients fill the one queue.
    ClientSession other(h.dispatcher, [](const std::string &) {});
    for (std::size_t i = 0; i < ErrorQueue::Capacity + 5; ++i)
        (i % 2 == 0 ? h.session : other).receive("BOGUS" + std::to_string(i));
    EXPECT_EQ(h.nextError(), "-113,\"Undefined header;BOGUS0\"");
    EXPECT_EQ(h.nextError(), "-113,\"Undefined header;BOGUS1\"");
    const std::vector<int> codes = h.errors();
    ASSERT_EQ(codes.size(), ErrorQueue::Capacity - 2);
    EXPECT_EQ(codes[ErrorQueue::Capacity - 4], error::UndefinedHeader);
    EXPECT_EQ(codes.back(), error::QueueOverflow);
    // Read out, it fills normally again.
    other.receive("BOGUS");
    EXPECT_EQ(h.errors(), std::vector<int>{error::UndefinedHeader});
}

TEST(ErrorQueue, FirstInFirstOut) {
    ErrorQueue queue;
    queue.push({-100, "a"});
    queue.push({-200, "b"});
    EXPECT_EQ(queue.pop(), (Error{-100, "a"}));
    EXPECT_EQ(queue.pop(), (Error{-200, "b"}));
    EXPECT_EQ(queue.pop(), (Error{0, ""}));
    EXPECT_EQ(errorResponse({-222, "x\"y\n"}), "-222,\"Data out of range;x\"\"y?\"");
    EXPECT_EQ(errorResponse({-999, ""}), "-999,\"Unknown error\"");
    EXPECT_EQ(errorResponse({-211, ""}), "-211,\"Execution error\"");
}

struct AssemblerCase {
    const char *name;
    std::vector<std::string> chunks;
    std::vector<std::string> items; // a line, or "!overrun"
    bool partialAfter;
};

void PrintTo(const AssemblerCase &c, std::ostream *out) {
    *out << c.name << ": " << testing::PrintToString(c.chunks);
}

class Assembler : public testing::TestWithParam<AssemblerCase> {};

TEST_P(Assembler, CutsLinesAndRefusesLongOnes) {
    LineAssembler lines(8, 16);
    std::vector<std::string> items;
    for (const std::string &chunk : GetParam().chunks) {
        lines.append(chunk);
        while (auto item = lines.next())
            items.push_back(item->kind == LineAssembler::Item::Kind::Overrun ? "!overrun"
                                                                             : item->text);
    }
    EXPECT_EQ(items, GetParam().items);
    EXPECT_EQ(lines.hasPartial(), GetParam().partialAfter);
}

const AssemblerCase AssemblerCases[] = {
    {"one line", {"*IDN?\n"}, {"*IDN?"}, false},
    {"crlf", {"*IDN?\r\n"}, {"*IDN?"}, false},
    {"split anywhere", {"*ID", "N?\nFR", "EQ?\n"}, {"*IDN?", "FREQ?"}, false},
    {"several in a chunk",
     {"A\nB\n\nC"},
     {
         "A",
         "B",
         "",
     },
     true},
    {"exactly the limit", {"12345678\n"}, {"12345678"}, false},
    {"too long in one chunk", {"123456789\nA\n"}, {"!overrun", "A"}, false},
    {"too long, reported once, dropped to its end",
     {"12345", "6789", "abcdefgh", "ijk\nB\n"},
     {"!overrun", "B"},
     false},
    {"still dropping", {"123456789", "abc"}, {"!overrun"}, true},
    // List data has a limit of its own (16 here), whatever the case, with or without SOURce.
    {"list data up to its limit", {"LIST:FREQ 1,2,34\n"}, {"LIST:FREQ 1,2,34"}, false},
    {"list header in any form", {" :sour:list:p 12", "\n"}, {" :sour:list:p 12"}, false},
    {"list data beyond its limit", {"LIST:DWEL 1,2,3,", "4\nA\n"}, {"!overrun", "A"}, false},
    {"list limit only for list headers", {"FREQ:LIST 1,2\n"}, {"!overrun"}, false},
    {"list as a later command", {"*CLS;LIST:F 1\n"}, {"!overrun"}, false},
};

INSTANTIATE_TEST_SUITE_P(Lines, Assembler, testing::ValuesIn(AssemblerCases),
                         dds::test::caseNames(AssemblerCases, &AssemblerCase::name));

} // namespace
