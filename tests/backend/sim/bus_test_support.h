// SPDX-License-Identifier: MIT
#pragma once

#include "device/hid_backend.h"
#include "protocol/report.h"
#include "support/wire_text.h"

#include <QCoreApplication>

#include <string_view>

namespace dds::sim::test {

// Runs what the event loop would: the plug events queued so far.
inline void runEventLoopOnce() {
    QCoreApplication::sendPostedEvents();
}

inline int writeReport(device::HidConnection &connection, std::string_view hex) {
    const protocol::OutputReport report = dds::test::hexReport(hex);
    return connection.write(report.data(), report.size());
}

} // namespace dds::sim::test
