// SPDX-License-Identifier: MIT
#include "backend_test_support.h"

#include <cerrno>

namespace backend_test {
namespace {

using dds::device::CheckOutRefusal;
using dds::device::HidController;
using dds::device::HidDevice;

// Each case makes the open fail in another way, then checks the reason, the words of the error and
// that no handle or thread is left behind.
TEST_F(FakeBusTest, FailedOpensLeaveTheSlotEmptyAndSayWhy) {
    const std::string udevRule = "packaging/70-dds-panel.rules";
    struct Case {
        const char *name;
        int openErrno;
        int maxHandles;
        bool unplugBeforeOpen;
        std::string says;
        bool namesTheRule;
    };
    // A check-out opens two handles, so a limit of 1 lets the first open succeed and the second
    // fail with EBUSY. The first must then be closed again, which the check for 0 open handles
    // proves.
    const Case cases[] = {
        {"no permission", EACCES, -1, false, "permission denied", true},
        {"gone before the open", 0, -1, true, std::strerror(ENOENT), false},
        {"busy on the second handle", 0, 1, false, std::strerror(EBUSY), false},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        // SetUp runs once per test, not per case, so the fake bus is emptied here; otherwise the
        // device of the last case would still be plugged in.
        fake_hidapi::reset();
        fake_hidapi::Device device = generator();
        device.openErrno = test.openErrno;
        device.maxHandles = test.maxHandles;
        fake_hidapi::plug(device);
        HidController &c = controller();
        c.OnEnumerate = [](HidDevice &, int) { return true; };
        c.Enumerate();
        // Unplugged only after Enumerate, so index 0 is still listed and the open itself fails.
        // Before it, the refusal would be NotListed instead of CannotOpen.
        if (test.unplugBeforeOpen)
            fake_hidapi::unplug(GeneratorPath);

        const auto taken = c.checkOut(0);
        ASSERT_FALSE(taken);
        EXPECT_EQ(taken.error().reason, CheckOutRefusal::Reason::CannotOpen);
        const std::string &error = taken.error().words;
        EXPECT_NE(error.find("Cannot open the generator (" + GeneratorPath + ")"),
                  std::string::npos)
            << error;
        EXPECT_NE(error.find(test.says), std::string::npos) << error;
        // Checked both ways: the rule file must be named for a missing permission and must not be
        // named for the other failures.
        EXPECT_EQ(error.find(udevRule) != std::string::npos, test.namesTheRule) << error;
        EXPECT_EQ(fake_hidapi::openHandles(GeneratorPath), 0);
        EXPECT_EQ(HidController::runningThreads(), 0);
    }
}

// Two devices are plugged in, the locked one first, so it has index 0 and the working generator
// index 1.
TEST_F(FakeBusTest, FailedOpenLeavesTheSlotEmptyAndTheNextDeviceOpens) {
    fake_hidapi::Device locked = generator();
    locked.path = "/dev/hidraw-locked";
    locked.openErrno = EACCES;
    fake_hidapi::plug(locked);
    fake_hidapi::plug(generator());
    HidController &c = controller();
    c.OnEnumerate = [](HidDevice &, int) { return true; };
    c.Enumerate();

    HidDevice *slot = nullptr;
    EXPECT_FALSE(c.CheckOutByIndex(slot, 0));
    EXPECT_EQ(slot, nullptr);
    // The same slot and the same enumeration are used again: a failed open must spoil neither.
    EXPECT_TRUE(c.CheckOutByIndex(slot, 1));
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->path(), GeneratorPath);
    c.CheckIn(slot);
}

TEST_F(FakeBusTest, CheckOutRefusesBadIndexesAndDevicesAlreadyOut) {
    fake_hidapi::plug(generator());
    HidController &c = controller();
    c.OnEnumerate = [](HidDevice &, int) { return true; };
    c.Enumerate();

    HidDevice *held = nullptr;
    ASSERT_TRUE(c.CheckOutByIndex(held, 0));
    EXPECT_TRUE(held->isCheckedOut());
    EXPECT_EQ(HidController::runningThreads(), 1); // the writer; no data event yet

    // One device is listed, so -1 and 1 lie just outside the valid range on either side, and 0 is
    // the one already held.
    const struct {
        int index;
        CheckOutRefusal::Reason reason;
    } refusals[] = {
        {-1, CheckOutRefusal::Reason::NotListed},
        {1, CheckOutRefusal::Reason::NotListed},
        {0, CheckOutRefusal::Reason::AlreadyOut},
    };
    for (const auto &refusal : refusals) {
        SCOPED_TRACE(refusal.index);
        const auto taken = c.checkOut(refusal.index);
        ASSERT_FALSE(taken);
        EXPECT_EQ(taken.error().reason, refusal.reason);
        // Starts as a non-null pointer, so the null checked below shows that a refused check-out
        // clears the slot instead of leaving it as it was.
        HidDevice *other = held;
        EXPECT_FALSE(c.CheckOutByIndex(other, refusal.index));
        EXPECT_EQ(other, nullptr);
    }
    // Still the two handles of the first check-out: the refusals neither opened more nor closed
    // those in use.
    EXPECT_EQ(fake_hidapi::openHandles(GeneratorPath), 2);

    HidDevice *empty = nullptr;
    c.CheckIn(empty); // nothing held: nothing happens
    // Check-in also sets the caller's pointer to null, so the device cannot be used through it
    // afterwards.
    c.CheckIn(held);
    EXPECT_EQ(held, nullptr);
    // Check-in does not wait for the device threads, so the test waits for them to end before it
    // checks the device out again.
    EXPECT_TRUE(threadsEnded());

    // Given back, it can be had again.
    EXPECT_TRUE(c.CheckOutByIndex(held, 0));
    c.CheckIn(held);
}

} // namespace
} // namespace backend_test
