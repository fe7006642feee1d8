// SPDX-License-Identifier: MIT
#include "scpi/saved_state.h"

namespace dds::scpi {

// The result passes isStateName(), and a client that names a setup "state3" uses the same name as
// number 3.
std::string stateNumberName(int number) {
    return "state" + std::to_string(number);
}

bool isStateName(std::string_view name) {
    // Emptiness is tested first because front() needs at least one character.
    if (name.empty() || name.size() > MaxStateNameLength || name.front() == '.' ||
        name.find("..") != std::string_view::npos)
        return false;
    for (char c : name) {
        // Explicit ASCII ranges keep the accepted letters independent of the locale.
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != '-' && c != '_' && c != '.')
            return false;
    }
    return true;
}

} // namespace dds::scpi
