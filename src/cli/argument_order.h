// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dds::cli {

// Whether a text is a negative number ("-25", "-10dBm", "-.5"), which is a value and not
// an option, although it starts with '-'.
bool isNegativeNumber(std::string_view argument);

// The arguments with every option (and the value it takes) first and every positional
// argument after a "--", in their order, so that an option parser reads "-10dBm" as a value.
// takesValue(name) tells, for an option name without dashes, whether it takes a value from
// the next argument. A "--" in the input makes everything after it positional.
std::vector<std::string> optionsFirst(const std::vector<std::string> &arguments,
                                      const std::function<bool(std::string_view)> &takesValue);

} // namespace dds::cli
