// SPDX-License-Identifier: MIT
#include "device/device_reader.h"

#include "device/thread_census.h"

namespace dds::device {

DeviceReader::DeviceReader(HidConnection &connection, Sink sink, std::function<void()> failed)
    : connection_(connection), sink_(std::move(sink)), failed_(std::move(failed)) {
    // Counted here, before the thread exists, and counted down by run() as its last step.
    ++runningDeviceThreads;
    thread_ = std::thread([this] { run(); });
}

// Must not run on the reader's own thread, from sink_ or failed_, since join() would then wait for
// itself.
DeviceReader::~DeviceReader() {
    requestStop();
    thread_.join();
}

void DeviceReader::requestStop() {
    stop_ = true;
}

void DeviceReader::run() {
    protocol::StatusReport report{};
    while (!stop_) {
        // A short report leaves zeros behind it rather than bytes of the previous one.
        report.fill(0);
        const int length = connection_.readTimeout(report.data(), report.size(), ReaderPollMs);
        if (length < 0) {
            if (!stop_ && failed_)
                failed_();
            break;
        }
        // Zero means nothing came within ReaderPollMs; the loop then just looks at stop_ again.
        if (length > 0)
            sink_(report);
    }
    --runningDeviceThreads;
}

} // namespace dds::device
