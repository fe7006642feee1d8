// SPDX-License-Identifier: MIT
#pragma once

#include "scpi/scpi_error.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dds::scpi {

// A decimal number as sent, held exactly: value = ±digits × 10^exponent. The digits have
// no leading or trailing zeros (empty for zero), so equal values are held alike.
struct NumericValue {
    bool negative = false;
    std::string digits;
    int exponent = 0;
    std::string suffix; // unit suffix in upper case ("MHZ"), empty without one

    bool isZero() const { return digits.empty(); }
    friend bool operator==(const NumericValue &, const NumericValue &) = default;
};

struct Parameter {
    enum class Kind { Numeric, Character, String };
    Kind kind = Kind::Numeric;
    NumericValue number; // Numeric
    std::string text;    // Character: the mnemonic in upper case; String: the contents

    friend bool operator==(const Parameter &, const Parameter &) = default;
};

// One node of a header: "PRES2" is mnemonic "PRES" with suffix 2.
struct HeaderNode {
    std::string mnemonic; // upper case
    std::optional<int> suffix;

    friend bool operator==(const HeaderNode &, const HeaderNode &) = default;
};

// One command or query of a message, its header resolved to the full path.
struct ProgramUnit {
    bool common = false;          // "*IDN?": one node, the mnemonic after '*'
    std::vector<HeaderNode> path; // from the root
    bool query = false;
    std::vector<Parameter> parameters;
    std::string header; // as written, for error details

    friend bool operator==(const ProgramUnit &, const ProgramUnit &) = default;
};

struct ParsedMessage {
    // The units before the first command error, in order.
    std::vector<ProgramUnit> units;
    // The command error that ended the message; the units after it are not run.
    std::optional<Error> error;
};

// Longest mnemonic the standard allows, in headers and character data.
inline constexpr std::size_t MaxMnemonicLength = 12;
// Deepest header accepted: deeper than any command of an instrument.
inline constexpr std::size_t MaxHeaderDepth = 16;
// Largest exponent magnitude of a number ("1E999" is the largest accepted).
inline constexpr int MaxExponent = 999;

// One line from a client (no terminator): units separated by ';', each a header with '?' for
// a query and parameters separated by ','. A header without a leading ':' continues the path
// of the previous compound header of the message (its nodes but the last); common commands
// ("*CLS") leave that path alone. Case does not matter. Parses what the standard allows; it
// does not know the command table.
ParsedMessage parseMessage(std::string_view message);

} // namespace dds::scpi
