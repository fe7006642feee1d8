// SPDX-License-Identifier: MIT
#include "backend_test_support.h"

#include "device/hidapi/hidapi_connection.h"

#include <hidapi.h>

#include <vector>

namespace backend_test {
namespace {

using dds::device::HidDevice;
using dds::protocol::OutputReport;
using dds::protocol::WriteClass;
using Bytes = std::vector<std::uint8_t>;

TEST_F(FakeBusTest, WritesCarryReportNumberZeroThenThePayload) {
    HidDevice *held = checkOutGenerator();
    ASSERT_NE(held, nullptr);

    // Nine bytes each: the report number, then eight of payload.
    const OutputReport output{0x00, 0x20, 0x00, 0xDD, 0x0E, 0xE9, 0x02, 0x5A, 0x0C};
    held->submit(output, WriteClass::Command);
    const OutputReport config{0x00, 0x72, 0, 0, 0, 0, 0, 0, 0};
    held->submit(config, WriteClass::Command);

    // submit leaves the writing to the writer thread, so the test waits for both reports before
    // comparing them.
    ASSERT_TRUE(pumpUntil([] { return fake_hidapi::writes(GeneratorPath).size() == 2; }));
    // Whole reports are compared in order, so a report number dropped, doubled or moved would
    // show.
    EXPECT_EQ(fake_hidapi::writes(GeneratorPath),
              (std::vector<Bytes>{Bytes(output.begin(), output.end()),
                                  Bytes(config.begin(), config.end())}));
    controller_->CheckIn(held);
}

TEST_F(FakeBusTest, ReadsPutReportNumberZeroInFrontOfTheUnnumberedReport) {
    HidDevice *held = checkOutGenerator();
    ASSERT_NE(held, nullptr);

    const fake_hidapi::Payload status{0x00, 0xE8, 0x76, 0x48, 0x17, 0x10, 0x27, 0xD3};
    std::vector<Bytes> events;
    std::vector<Bytes> reads;
    onData(*controller_, [&](HidDevice &device, std::uint8_t reportId, const std::uint8_t *data,
                             std::uint16_t size) {
        // The event passes the report number apart from the payload; joining them lets one
        // expected value serve both the event and ReadFile.
        Bytes event{reportId};
        event.insert(event.end(), data, data + size);
        events.push_back(event);
        std::uint8_t buffer[9] = {};
        std::uint32_t read = 0;
        // The report is already queued for ReadFile when its event runs, so a read inside the
        // handler succeeds.
        EXPECT_TRUE(device.ReadFile(buffer, sizeof buffer, read));
        EXPECT_EQ(read, 9u);
        reads.emplace_back(buffer, buffer + read);
    });
    // The handler is connected before data events are switched on and the report is sent, so it
    // cannot miss the report.
    held->SetDataEvent();
    fake_hidapi::sendInput(GeneratorPath, status);

    ASSERT_TRUE(pumpUntil([&] { return events.size() == 1; }));
    // The first zero is the report number, the second the payload's own first byte: eight bytes
    // sent, nine expected.
    const Bytes expected{0x00, 0x00, 0xE8, 0x76, 0x48, 0x17, 0x10, 0x27, 0xD3};
    EXPECT_EQ(events[0], expected);
    EXPECT_EQ(reads[0], expected);
    controller_->CheckIn(held);
}

// Works on a connection straight from the backend, with no controller and so no reader thread
// competing for the input.
TEST_F(FakeBusTest, ConnectionReadsTimeOutWithZeroAndFailOnceUnplugged) {
    fake_hidapi::plug(generator());
    dds::device::HidapiBackend backend(dds::device::HidapiBackend::Hotplug::Polling);
    auto opened = backend.open(GeneratorPath);
    ASSERT_TRUE(opened) << opened.error();
    // The connection must close its handle when it goes out of scope, as TearDown expects none
    // open, and unplugged handles still count.
    std::unique_ptr<dds::device::HidConnection> connection = std::move(*opened);

    // Filled with a non-zero value, so the leading 0 checked below must have been written by the
    // read.
    std::uint8_t buffer[9] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    // Nothing is queued, so the read runs out after 1 ms and gives 0, which callers can tell from
    // the -1 of a lost device.
    EXPECT_EQ(connection->readTimeout(buffer, sizeof buffer, 1), 0);

    fake_hidapi::sendInput(GeneratorPath, {1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_EQ(connection->readTimeout(buffer, sizeof buffer, 1000), 9);
    EXPECT_EQ(Bytes(buffer, buffer + 9), (Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8}));

    // The bytes not listed are zero.
    const std::uint8_t report[9] = {0, 0x12, 0x03};
    // The input queue is empty by now, so the -1 comes from the unplugging and not from a report
    // left over.
    fake_hidapi::unplug(GeneratorPath);
    EXPECT_EQ(connection->readTimeout(buffer, sizeof buffer, 1000), -1);
    EXPECT_EQ(connection->write(report, sizeof report), -1);
}

} // namespace
} // namespace backend_test
