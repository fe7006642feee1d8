// SPDX-License-Identifier: MIT
#include "cli/pll_command.h"

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/generator_link.h"
#include "cli/value_checks.h"
#include "control/pll_page.h"
#include "entry/number_text.h"
#include "protocol/pll_values.h"

#include <array>

namespace dds::cli {

namespace {

// Turns the texts typed for --mult, --pump and --fs into the item positions the PLL settings page
// works with, and sends that page's Set. pllInputs does the checking: it finds an item for each
// text or throws BadInput naming the allowed values. Both runPll and pllReports go through it, so
// the command and a caller that wants only the reports refuse the same texts.
const std::string MultiplierAllowed = "off or 4 to 20";
// Built during static initialisation, and pllCommand reads both lists for its help texts: calling
// it from another file's static initialiser could meet strings not yet constructed.
const std::string PumpAllowed = control::pumpChoicesText();
const std::string SampleClockAllowed = control::sampleClockChoicesText();

// The result refers into the caller's optional, so it must not outlive it.
const std::string &required(const std::optional<std::string> &value, const std::string &name,
                            const std::string &allowed) {
    if (!value)
        throw BadInput(name + " is required (allowed: " + allowed + ")");
    return *value;
}

// The list item whose text is the number typed (in `unit`, which may be left out).
template <std::size_t N>
int listItem(const std::string &typed, const std::string &name, std::string_view unit,
             const std::array<int, N> &items, const std::string &allowed) {
    const Quantity quantity = splitUnit(typed);
    // A wrong unit skips the search and ends in the same refusal as an unknown number.
    if (quantity.unit.empty() || sameUnit(quantity.unit, unit)) {
        for (std::size_t i = 0; i < N; ++i) {
            // Compared as text, not by value: a number part of "400" matches the item 400, but
            // "400.0" or "0400" does not. The position is returned, not the number.
            if (quantity.number == std::to_string(items[i]))
                return static_cast<int>(i);
        }
    }
    throw BadInput(name + " '" + typed + "' is not allowed (allowed: " + allowed + ")");
}

int multiplierItem(const std::string &typed) {
    if (sameUnit(typed, "off"))
        return 0;
    const Quantity quantity = splitUnit(typed);
    // The whole-number test comes before front(), which needs a non-empty text. Two characters at
    // most keep std::stoi in range: "5x" gives 5, while "100" is refused by its length.
    if ((quantity.unit.empty() || sameUnit(quantity.unit, "x")) &&
        entry::readWholeNumber(quantity.number) && quantity.number.front() != '-' &&
        quantity.number.size() <= 2) {
        const int factor = std::stoi(quantity.number);
        // A well-formed factor without an item falls through to the same refusal as malformed
        // text.
        if (const std::optional<int> item = control::multiplierItemOf(factor))
            return *item;
    }
    throw BadInput("--mult '" + typed + "' is not allowed (allowed: " + MultiplierAllowed + ")");
}

} // namespace

std::vector<protocol::OutputReport> pllReports(const std::optional<std::string> &multiplier,
                                               const std::optional<std::string> &pump,
                                               const std::optional<std::string> &sampleClock) {
    return control::pllSet(pllInputs(multiplier, pump, sampleClock)).reports;
}

control::PllInputs pllInputs(const std::optional<std::string> &multiplier,
                             const std::optional<std::string> &pump,
                             const std::optional<std::string> &sampleClock) {
    control::PllInputs inputs;
    // The first option that fails throws, so only that one is reported, in the order mult, pump,
    // fs.
    inputs.multiplierItem = multiplierItem(required(multiplier, "--mult", MultiplierAllowed));
    inputs.pumpItem = listItem(required(pump, "--pump", PumpAllowed), "--pump", "uA",
                               protocol::ChargePumpMicroamps, PumpAllowed);
    inputs.sampleClockItem = listItem(required(sampleClock, "--fs", SampleClockAllowed), "--fs",
                                      "MHz", protocol::SampleClockMegahertz, SampleClockAllowed);
    return inputs;
}

namespace {

// The PLL settings page's Set; all three values are checked before the generator is taken.
int runPll(const Invocation &invocation) {
    const control::PllInputs inputs =
        pllInputs(invocation.value("mult"), invocation.value("pump"), invocation.value("fs"));
    return sendPage(invocation, inputs, control::pllSet(inputs));
}

} // namespace

// The option names here must match those runPll asks for.
CommandSpec pllCommand() {
    return {
        QStringLiteral("pll"),
        QStringLiteral("Set the PLL multiplier, charge pump and sample clock."),
        QStringLiteral("Sends what the PLL settings page's Set sends: the PLL configuration and "
                       "the sample clock. The generator does not report its multiplier or Fs, so "
                       "all three options are required. Example: dds-ctl pll --mult 5 --pump 150 "
                       "--fs 400"),
        {},
        0,
        0,
        {
            {QStringLiteral("mult"), QStringLiteral("Reference multiplier: off, or 4 to 20."),
             QStringLiteral("off|N")},
            {QStringLiteral("pump"),
             QString::fromStdString("Charge-pump current: " + PumpAllowed + "."),
             QStringLiteral("UA")},
            {QStringLiteral("fs"),
             QString::fromStdString("Sample clock: " + SampleClockAllowed + "."),
             QStringLiteral("400|320")},
        },
        runPll,
        true,
    };
}

} // namespace dds::cli
