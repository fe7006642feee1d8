// SPDX-License-Identifier: MIT
#pragma once

#include "control/pll_page.h"
#include "protocol/report.h"

#include <optional>
#include <string>
#include <vector>

namespace dds::cli {

// `pll --mult off|N --pump UA --fs 400|320`: the PLL settings page's two reports, the PLL
// configuration and the sample clock. All three must be given: the generator does not
// report its multiplier or Fs, so a left-out value could not be kept as it is.
std::vector<protocol::OutputReport> pllReports(const std::optional<std::string> &multiplier,
                                               const std::optional<std::string> &pump,
                                               const std::optional<std::string> &sampleClock);

// The page's items for the same values, checked as pllReports checks them.
control::PllInputs pllInputs(const std::optional<std::string> &multiplier,
                             const std::optional<std::string> &pump,
                             const std::optional<std::string> &sampleClock);

} // namespace dds::cli
