// SPDX-License-Identifier: MIT
#pragma once

#include "control/page_result.h"
#include "entry/result.h"
#include "setup/setup.h"

#include <vector>

namespace dds::setup {

// Every page the setup gives, worked out before the first goes out, in the order they are
// sent: PLL, power correction, presets, manual (the Manual page whole, nothing left to a
// status report). Each result's `page` says which page it is. The first page that refuses
// or stops with an error ends it: that page's result is the error, and nothing may be sent.
dds::Result<std::vector<control::PageResult>, control::PageResult> setupPages(const Setup &setup);

} // namespace dds::setup
