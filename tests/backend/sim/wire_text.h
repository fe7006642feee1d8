#pragma once

#include "protocol/report.h"

#include <string>
#include <string_view>

namespace dds::sim::test {

// A report written as nine hexadecimal bytes, "00 20 00 DD 0E E9 02 5A 0C".
protocol::OutputReport hexReport(std::string_view text);
std::string hexText(const protocol::OutputReport &report);

} // namespace dds::sim::test
