// SPDX-License-Identifier: MIT
#include "backend_test_support.h"
#include "writer_steps.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace backend_test {
namespace {

using dds::device::HidDevice;
using dds::protocol::OutputReport;
using dds::protocol::WriteClass;

// The device is slow: the first report is being written while the others are submitted.
TEST_F(FakeBusTest, SlowDeviceGetsCommandsInOrderAndOnlyTheNewestOfPollsAndSweepPoints) {
    // inProgress is already being written when the steps in then are carried out. written is the
    // full expected traffic, so it begins with inProgress.
    struct Case {
        const char *name;
        Step inProgress;
        std::vector<Step> then;
        std::vector<Step> written;
    };
    // Only waiting reports are replaced or dropped, never the one being written. A replacing sweep
    // point goes to the end of the queue instead of taking over the old place: in the case with
    // four commands, sweep(1) waited behind command(2), but sweep(2) goes out after command(4).
    const Case cases[] = {
        {"only the newest waiting sweep point is sent",
         command(1),
         {sweep(1), sweep(2), sweep(3), sweep(4), sweep(5)},
         {command(1), sweep(5)}},
        {"status polls do not pile up", command(1), {poll(), poll(), poll()}, {command(1), poll()}},
        {"a poll behind the one being written still goes out", poll(), {poll()}, {poll(), poll()}},
        {"a command after dropped sweep points goes right behind the write in progress",
         sweep(1),
         {sweep(2), sweep(3), drop(WriteClass::SweepPoint), command(7)},
         {sweep(1), command(7)}},
        {"a newer sweep point replaces the waiting one, behind all issued before it",
         command(1),
         {command(2), sweep(1), command(3), poll(), command(4), sweep(2)},
         {command(1), command(2), command(3), poll(), command(4), sweep(2)}},
        {"dropping polls leaves commands alone",
         command(1),
         {poll(), command(2), drop(WriteClass::StatusPoll), command(3)},
         {command(1), command(2), command(3)}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        fake_hidapi::reset();
        HidDevice *held = checkOutGenerator();
        ASSERT_NE(held, nullptr);

        // Writes are held before the first submit, or that report could be finished before the
        // others are queued.
        fake_hidapi::holdWrites(true);
        held->submit(report(test.inProgress), test.inProgress.kind);
        // Until the writer has taken the first report it is still waiting and could be replaced:
        // in the case of two polls, only one would then go out.
        ASSERT_TRUE(fake_hidapi::waitForWritesInProgress(1, 5s));
        for (const Step &step : test.then) {
            if (step.drop)
                held->dropPending(step.kind);
            else
                held->submit(report(step), step.kind);
        }
        fake_hidapi::holdWrites(false);

        const auto expected = wire(test.written);
        // Waiting for at least the expected number lets surplus reports through to the comparison
        // below, which shows them, instead of ending in a timeout.
        ASSERT_TRUE(pumpUntil(
            [&] { return fake_hidapi::writes(GeneratorPath).size() >= expected.size(); }));
        pumpFor(30ms);
        EXPECT_EQ(fake_hidapi::writes(GeneratorPath), expected);
        controller_->CheckIn(held);
    }
}

TEST_F(FakeBusTest, ReportsSubmittedToADeviceNotCheckedOutGoNowhere) {
    fake_hidapi::plug(generator());
    dds::device::HidController &c = controller();
    // Enumeration hands out a reference to the device without checking it out, which is how the
    // test gets one that was never opened.
    HidDevice *offered = nullptr;
    c.OnEnumerate = [&](HidDevice &device, int) {
        offered = &device;
        return true;
    };
    c.Enumerate();
    ASSERT_NE(offered, nullptr);
    // One report of each class, since each is queued by its own rule; dropping on such a device
    // must do no harm either.
    for (const Step &step : {command(1), poll(), sweep(1)})
        offered->submit(report(step), step.kind);
    offered->dropPending(WriteClass::SweepPoint);
    pumpFor(30ms);
    EXPECT_TRUE(fake_hidapi::writes(GeneratorPath).empty());
}

} // namespace
} // namespace backend_test
