// SPDX-License-Identifier: MIT
#include "cli/command_line.h"
#include "cli/value_checks.h"

#include <gtest/gtest.h>

namespace {

using Args = std::vector<std::string>;

// Checks how typed arguments are prepared before they are parsed: optionsFirst moves options ahead
// of "--" and the rest behind it, and splitUnit parts a number from its unit. takesValue stands in
// for the program's option list; it is what keeps "-10" with "--power" while "-5" after "10"
// becomes a positional argument.
bool takesValue(std::string_view name) {
    return name == "power" || name == "serial";
}

// Negative numbers are values: they follow the "--" with the other positional arguments, in
// their order, while options keep their values.
TEST(ArgumentOrder, NegativeNumbersAreValues) {
    const std::pair<Args, Args> cases[] = {
        {{"12.5MHz", "-10dBm"}, {"--", "12.5MHz", "-10dBm"}},
        {{"--power", "-10", "1", "-.5", "3"}, {"--power", "-10", "--", "1", "-.5", "3"}},
        {{"10", "-5", "--simulate", "20", "-0"}, {"--simulate", "--", "10", "-5", "20", "-0"}},
        {{"--power=-3", "-", "--serial", "SN"}, {"--power=-3", "--serial", "SN", "--", "-"}},
        {{"-h", "x", "--", "--not-an-option"}, {"-h", "--", "x", "--not-an-option"}},
        {{"--power"}, {"--power", "--"}},
        {{}, {"--"}},
    };
    for (const auto &[input, expected] : cases)
        EXPECT_EQ(dds::cli::optionsFirst(input, takesValue), expected);
}

TEST(ValueChecks, SplitUnit) {
    // Only a unit after the number splits it: "12.5 MHz" loses its space, but "5 " stays whole,
    // and "1e3" is one number with an exponent.
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {"12.5MHz", "12.5", "MHz"},
        {"12.5 MHz", "12.5", "MHz"},
        {"-10", "-10", ""},
        {"0µW", "0", "µW"},
        {"abc", "", "abc"},
        {"1e3", "1e3", ""},
        {"", "", ""},
        {"5 ", "5 ", ""},
        {"20x", "20", "x"},
    };
    for (const auto &[typed, number, unit] : cases) {
        const auto quantity = dds::cli::splitUnit(typed);
        EXPECT_EQ(quantity.number, number) << typed;
        EXPECT_EQ(quantity.unit, unit) << typed;
    }
    EXPECT_TRUE(dds::cli::sameUnit("khz", "kHz"));
    // The two bytes are the Greek letter mu in UTF-8, taken as the "u" of "uW".
    EXPECT_TRUE(dds::cli::sameUnit("\xCE\xBCW", "uW"));
    EXPECT_FALSE(dds::cli::sameUnit("MHz", "kHz"));
}

} // namespace
