// SPDX-License-Identifier: MIT
#pragma once

#include "protocol/report_codec.h"

#include <string>
#include <string_view>
#include <vector>

namespace dds::cli {

// What `status` prints, in the Status page's words and the C locale's '.': "Frequency:
// 12.5000000 MHz", "Output power: 5.00 dBm", then clock source, control, PLL, charge pump,
// power correction and the power supply ("Power supply attached" or "Attach power source").
std::vector<std::string> statusLines(const protocol::StatusReading &reading);

// The same texts on one line, for `status --watch`; `ack` ("OK" or empty) is appended when
// not empty.
std::string statusLine(const protocol::StatusReading &reading, std::string_view ack);

// One JSON object with numbers for scripts: frequency_mHz, power_uW, power_dBm (null at
// 0 µW), flags (the report's flag byte, every bit of which is a field), and each flag.
std::string statusJson(const protocol::StatusReading &reading);

} // namespace dds::cli
