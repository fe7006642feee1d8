// SPDX-License-Identifier: MIT
#pragma once

#include "device/hid_backend.h"
#include "protocol/report.h"
#include "support/wire_text.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

namespace dds::sim::test {

// Runs what the event loop would: the plug events queued so far.
inline void runEventLoopOnce() {
    QCoreApplication::sendPostedEvents();
}

// The connection to a device the test expects to open; a refusal fails the test with its words.
inline std::unique_ptr<device::HidConnection> openOrFail(device::HidBackend &backend,
                                                         const std::string &path) {
    auto opened = backend.open(path);
    if (!opened) {
        ADD_FAILURE() << opened.error();
        return nullptr;
    }
    return std::move(*opened);
}

inline int writeReport(device::HidConnection &connection, std::string_view hex) {
    const protocol::OutputReport report = dds::test::hexReport(hex);
    return connection.write(report.data(), report.size());
}

} // namespace dds::sim::test
