// SPDX-License-Identifier: MIT
#pragma once

#include "device/hid_backend.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dds::cli {

// What `list` prints: one line per attached generator (16c0:05df; other HID devices are left
// out), tab-separated: path, serial ("-" if none), "Ver=a.b.c.d", manufacturer, product. The
// strings come from the device, so control characters are shown as '?'.
std::vector<std::string> generatorLines(const std::vector<device::HidDeviceInfo> &devices);

// What `list --json` prints: the same generators as one JSON array of objects with the fields
// path, serial (null if none), release ("a.b.c.d"), manufacturer and product.
std::string generatorsJson(const std::vector<device::HidDeviceInfo> &devices);

// "Ver=a.b.c.d": the four hexadecimal digits of the release number, most significant first.
std::string versionText(std::uint16_t release);

// A device string as UTF-8 for a terminal: control characters become '?'.
std::string printable(const std::wstring &text);

} // namespace dds::cli
