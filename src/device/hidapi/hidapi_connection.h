// SPDX-License-Identifier: MIT
#pragma once

#include "device/hid_backend.h"

struct hid_device_;

namespace dds::device {

// An opened hidraw node. It holds two hidapi handles on the node, one for the reader thread
// and one for the writer: hidapi 0.13 frees and replaces a per-handle error string in every
// read and write, so one handle used by two threads at once could free it twice. The kernel
// gives each open file its own input queue, and the writer's is never read.
class HidapiConnection : public HidConnection {
public:
    // Takes ownership of both handles.
    HidapiConnection(hid_device_ *readHandle, hid_device_ *writeHandle);
    ~HidapiConnection() override;
    HidapiConnection(const HidapiConnection &) = delete;
    HidapiConnection &operator=(const HidapiConnection &) = delete;

    int write(const std::uint8_t *data, std::size_t length) override;
    int readTimeout(std::uint8_t *data, std::size_t length, int timeoutMs) override;

private:
    hid_device_ *readHandle_;
    hid_device_ *writeHandle_;
};

} // namespace dds::device
