// SPDX-License-Identifier: MIT
#include "protocol/report_codec.h"
#include "protocol/senders.h"
#include "support/wire_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace dds::protocol {
namespace {

// Stands in for the held device's writer: records what the senders queue and drop.
class RecordingOutlet : public ReportOutlet {
public:
    // One queued report, kept as hex text so that a failed comparison prints readable bytes,
    // together with the write class it came with.
    struct Submitted {
        std::string bytes;
        WriteClass kind;
    };
    void submit(const OutputReport &report, WriteClass kind) override {
        submitted.push_back({test::hexText(report), kind});
    }
    // Notes the request and leaves submitted as it is, so a test can check queued reports and drop
    // requests independently.
    void dropPending(WriteClass kind) override { dropped.push_back(kind); }

    std::vector<Submitted> submitted;
    std::vector<WriteClass> dropped;
};

// The send function takes the Senders as an argument, so one case can run against a held device, a
// null one and an unset one.
struct SenderCase {
    const char *name;
    std::function<bool(Senders &)> send;
    const char *bytes;
    WriteClass kind;
};

// Every report kind's bytes are the codec's (report_codec_test.cpp); here, what the senders
// do with a report: hand it on unchanged, with its write class, to the device held now.
const std::vector<SenderCase> &senderCases() {
    // Built on the first call and shared by the tests that loop over it. Frequency and power
    // travel low byte first: 12'500'000'000 is 0x02E90EDD00, sent as 00 DD 0E E9 02, and 3162 is
    // 0x0C5A, sent as 5A 0C. Cases that pass no write class expect Command.
    static const std::vector<SenderCase> cases{
        {"status request", [](Senders &s) { return s.sendStatusRequest(); },
         "00 00 00 00 00 00 00 00 00", WriteClass::StatusPoll},
        {"a page's report",
         [](Senders &s) { return s.submit(encodeCommand(CMD_OUTPUT, 12'500'000'000, 3162)); },
         "00 20 00 DD 0E E9 02 5A 0C", WriteClass::Command},
        {"a configuration report", [](Senders &s) { return s.submit(encodePllConfig(3, 5, 1)); },
         "00 12 00 6B 00 00 00 00 00", WriteClass::Command},
        {"a sweep point",
         [](Senders &s) {
             return s.submit(test::hexReport("00 20 00 E8 76 48 17 10 27"), WriteClass::SweepPoint);
         },
         "00 20 00 E8 76 48 17 10 27", WriteClass::SweepPoint},
        {"a report built elsewhere",
         [](Senders &s) { return s.submit(test::hexReport("00 22 00 C8 17 A8 04 10 27")); },
         "00 22 00 C8 17 A8 04 10 27", WriteClass::Command},
    };
    return cases;
}

TEST(Senders, QueueTheirReportWithItsWriteClass) {
    for (const auto &c : senderCases()) {
        RecordingOutlet outlet;
        // The lambda holds a reference to outlet, which is declared first and so outlives senders.
        Senders senders([&outlet] { return &outlet; });
        EXPECT_TRUE(c.send(senders)) << c.name;
        // Has to be an ASSERT: with nothing queued, the [0] lookups below would read past the end
        // of the vector.
        ASSERT_EQ(outlet.submitted.size(), 1u) << c.name;
        EXPECT_EQ(outlet.submitted[0].bytes, c.bytes) << c.name;
        EXPECT_EQ(outlet.submitted[0].kind, c.kind) << c.name;
        EXPECT_TRUE(outlet.dropped.empty()) << c.name;
    }
}

TEST(Senders, SendNothingWithoutAHeldDevice) {
    for (const auto &c : senderCases()) {
        Senders none([] { return static_cast<ReportOutlet *>(nullptr); });
        EXPECT_FALSE(c.send(none)) << c.name;
        // Here the source is a default-constructed HeldDevice with no lambda in it, unlike the one
        // above, which answers null when asked. Both must make the send return false.
        Senders unset(Senders::HeldDevice{});
        EXPECT_FALSE(c.send(unset)) << c.name;
    }
    Senders none([] { return static_cast<ReportOutlet *>(nullptr); });
    // There is no outlet to inspect, so the check is simply that the call returns normally with no
    // device held.
    none.dropPendingSweepPoints();
}

// The held device is asked on every send: one that goes away gets nothing more, and a
// newly held one gets the next report.
TEST(Senders, AskForTheHeldDeviceEachTime) {
    RecordingOutlet first;
    RecordingOutlet second;
    ReportOutlet *held = &first;
    // Captured by reference, so each assignment to held below changes what the next send finds.
    Senders senders([&held] { return held; });

    EXPECT_TRUE(senders.submit(encodeClockSource(0, 1)));
    held = nullptr;
    EXPECT_FALSE(senders.submit(encodeClockSource(1, 1)));
    EXPECT_FALSE(senders.sendStatusRequest());
    held = &second;
    EXPECT_TRUE(senders.submit(encodeControlMode(0, 1)));

    ASSERT_EQ(first.submitted.size(), 1u);
    EXPECT_EQ(first.submitted[0].bytes, "00 12 01 00 00 00 00 00 00");
    // Exactly one report here also shows that the two refused while held was null were not kept
    // and delivered later.
    ASSERT_EQ(second.submitted.size(), 1u);
    EXPECT_EQ(second.submitted[0].bytes, "00 32 00 00 00 00 00 00 00");
}

TEST(Senders, KeepTheCallersOrder) {
    RecordingOutlet outlet;
    Senders senders([&outlet] { return &outlet; });
    senders.submit(encodeControlMode(0, 1));
    senders.sendStatusRequest();
    senders.submit(encodeClockSource(0, 1));
    // A sweep point sent last stays last, behind the commands and the status request.
    // 100'000'000'000 is 0x174876E800, which gives the bytes 00 E8 76 48 17.
    senders.submit(encodeCommand(CMD_OUTPUT, 100'000'000'000, 10'000), WriteClass::SweepPoint);
    ASSERT_EQ(outlet.submitted.size(), 4u);
    EXPECT_EQ(outlet.submitted[0].bytes, "00 32 00 00 00 00 00 00 00");
    EXPECT_EQ(outlet.submitted[1].bytes, "00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(outlet.submitted[2].bytes, "00 12 01 00 00 00 00 00 00");
    EXPECT_EQ(outlet.submitted[3].bytes, "00 20 00 E8 76 48 17 10 27");
}

TEST(Senders, DropOnlyPendingSweepPoints) {
    RecordingOutlet outlet;
    Senders senders([&outlet] { return &outlet; });
    senders.dropPendingSweepPoints();
    // Dropping goes through dropPending alone and queues no report of its own.
    EXPECT_TRUE(outlet.submitted.empty());
    ASSERT_EQ(outlet.dropped.size(), 1u);
    EXPECT_EQ(outlet.dropped[0], WriteClass::SweepPoint);
}

} // namespace
} // namespace dds::protocol
