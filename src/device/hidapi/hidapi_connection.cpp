// SPDX-License-Identifier: MIT
#include "device/hidapi/hidapi_connection.h"

#include <hidapi.h>

namespace dds::device {

HidapiConnection::HidapiConnection(hid_device *readHandle, hid_device *writeHandle)
    : readHandle_(readHandle), writeHandle_(writeHandle) {}

HidapiConnection::~HidapiConnection() {
    hid_close(readHandle_);
    hid_close(writeHandle_);
}

int HidapiConnection::write(const std::uint8_t *data, std::size_t length) {
    // The report number leads; hidraw sends the rest as an unnumbered report.
    const int written = hid_write(writeHandle_, data, length);
    return written < 0 ? -1 : written;
}

int HidapiConnection::readTimeout(std::uint8_t *data, std::size_t length, int timeoutMs) {
    if (!data || length < 2)
        return -1;
    // hidraw delivers an unnumbered report without its report number: read behind byte 0
    // and put the 0 back in front.
    const int read = hid_read_timeout(readHandle_, data + 1, length - 1, timeoutMs);
    if (read < 0)
        return -1;
    if (read == 0)
        return 0;
    data[0] = 0;
    return read + 1;
}

} // namespace dds::device
