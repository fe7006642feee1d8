// SPDX-License-Identifier: MIT
#pragma once

#include "response/measurement.h"

#include <string>
#include <vector>

namespace dds::response {

// The CSV of a run: a header, then one row per measured point in the order measured:
// frequency_Hz,level_dBm,spread_dB, and with a reference reference_dBm,response_dB.
std::string responseCsv(const std::vector<Measurement> &points, bool withReference);

} // namespace dds::response
