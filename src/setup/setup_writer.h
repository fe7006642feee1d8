// SPDX-License-Identifier: MIT
#pragma once

#include "setup/setup.h"

#include <string>

namespace dds::setup {

// The setup file (README.md) of the pages a setup holds: UTF-8 JSON, keys in a fixed order,
// one value or one short row per line, ending in a newline. Numbers are written with '.'
// whatever the locale. What readSetup would refuse is written as it stands and refused when
// read (saveSetup refuses to save it).
std::string writeSetup(const Setup &setup);

} // namespace dds::setup
