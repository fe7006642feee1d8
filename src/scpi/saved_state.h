// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace dds::scpi {

// *SAV and *RCL number their setups 0 to 9; each is a named setup of its own.
inline constexpr int MaxStateNumber = 9;
std::string stateNumberName(int number);

// A client's name for a setup becomes a file name, so it may hold no path: 1 to 64 of
// letters, digits, '-', '_' and '.', not starting with '.', without "..".
inline constexpr std::size_t MaxStateNameLength = 64;
bool isStateName(std::string_view name);
// What a name may be, for the error that refuses one.
inline constexpr std::string_view StateNameRule =
    "letters, digits, - _ . (not first, no ..), at most 64";

} // namespace dds::scpi
