// SPDX-License-Identifier: MIT
#pragma once

#include "control/presets_page.h"
#include "protocol/report.h"

#include <string>
#include <vector>

namespace dds::cli {

// `presets F1 P1 F2 P2 F3 P3 F4 P4` (MHz, dBm): the Presets page's four store-preset
// reports. All eight values are checked before anything is sent; a value the page would
// replace by its fallback is refused (BadInput).
std::vector<protocol::OutputReport> presetsReports(const std::vector<std::string> &values);

// The page's inputs for the same values, checked as presetsReports checks them.
control::PresetsInputs presetsInputs(const std::vector<std::string> &values);

} // namespace dds::cli
