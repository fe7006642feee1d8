// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>

namespace dds::cli {

// What dds-ctl answers to the shell.
inline constexpr int ExitOk = 0;
inline constexpr int ExitNoGenerator = 1; // none found, held by another program, cannot open, lost
inline constexpr int ExitBadInput = 2;    // a value or an argument refused; nothing was sent

// A value or an argument that dds-ctl refuses, with the one line that says why: the value
// and what is allowed. Raised before anything is sent.
class BadInput : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace dds::cli
