// SPDX-License-Identifier: MIT
#pragma once

#include "device/hid_backend.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace dds::cli {

// Who holds a generator's lock: "dds-panel (pid 123)", or nothing when it is free.
using HolderLookup = std::function<std::optional<std::string>(const device::HidDeviceInfo &)>;

// What `list` prints: one line per attached generator (16c0:05df; other HID devices are left
// out), tab-separated: path, serial ("-" if none), "Ver=a.b.c.d", manufacturer, product, and
// for a generator another program holds "in use by dds-panel (pid 123)". The strings come
// from the device, so control characters are shown as '?'. Without heldBy, none is held.
std::vector<std::string> generatorLines(const std::vector<device::HidDeviceInfo> &devices,
                                        const HolderLookup &heldBy = {});

// What `list --json` prints: the same generators as one JSON array of objects with the fields
// path, serial (null if none), release ("a.b.c.d"), manufacturer, product and held_by
// ("dds-panel (pid 123)", null when free).
std::string generatorsJson(const std::vector<device::HidDeviceInfo> &devices,
                           const HolderLookup &heldBy = {});

// "Ver=a.b.c.d": the four hexadecimal digits of the release number, most significant first.
std::string versionText(std::uint16_t release);

// A device string as UTF-8 for a terminal: control characters become '?'.
std::string printable(const std::wstring &text);

} // namespace dds::cli
