// SPDX-License-Identifier: MIT
#pragma once

#include "dnssd/service_browser.h"

#include <string>
#include <vector>

namespace dds::cli {

// What `discover` prints: aligned columns under a heading line, or one JSON array.
std::vector<std::string> discoveredTable(const std::vector<dnssd::AnnouncedGenerator> &found);
std::string discoveredJson(const std::vector<dnssd::AnnouncedGenerator> &found);

} // namespace dds::cli
