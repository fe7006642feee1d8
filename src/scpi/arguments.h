// SPDX-License-Identifier: MIT
#pragma once

#include "entry/frequency_units.h"
#include "scpi/client_status.h"
#include "scpi/program_message.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace dds::scpi {

// A unit suffix a parameter accepts, in any case, and the power of ten from it to the unit
// the page's field is in ("KHZ" into a field in Hz: 3). An empty name stands for no suffix.
struct UnitSuffix {
    std::string_view name;
    int shift;
};

// A frequency unit of the list into a field in MHz; a bare number is in Hz.
constexpr UnitSuffix intoMegahertz(entry::FrequencyUnit unit, bool bare = false) {
    const int shift =
        entry::unitInfo(unit).exponent - entry::unitInfo(entry::FrequencyUnit::MHz).exponent;
    return {bare ? std::string_view{} : entry::unitInfo(unit).name, shift};
}

// Units of the pages' fields.
inline constexpr UnitSuffix NoUnit[] = {{"", 0}};
inline constexpr UnitSuffix MegahertzField[] = {
    intoMegahertz(entry::FrequencyUnit::Hz, true),
    intoMegahertz(entry::FrequencyUnit::Hz),
    intoMegahertz(entry::FrequencyUnit::kHz),
    intoMegahertz(entry::FrequencyUnit::MHz),
};
inline constexpr UnitSuffix DbmField[] = {{"", 0}, {"DBM", 0}};
inline constexpr UnitSuffix MillisecondField[] = {{"", 3}, {"S", 3}, {"MS", 0}};
inline constexpr UnitSuffix MicrowattField[] = {{"", 0}, {"UW", 0}};
inline constexpr UnitSuffix MicroampField[] = {{"", 0}, {"UA", 0}};

// A frequency with the unit item it was given in (the Manual page has a unit list).
struct FrequencyText {
    std::string text;
    int unitItem;
};

// Reads the parameters of one unit. A parameter that cannot be read raises its error on the
// client and gives nothing; the caller then does nothing more.
class Arguments {
public:
    Arguments(const ProgramUnit &unit, ClientStatus &client) : unit_(unit), client_(client) {}

    // Exactly `count` parameters: -109 for fewer, -108 for more.
    bool expect(std::size_t count);
    // At least one parameter, as a list has: -109 for none.
    bool expectSome();
    std::size_t size() const { return unit_.parameters.size(); }

    // A number in the field's unit, as a decimal text with the locale's separator.
    std::optional<std::string> decimal(std::size_t index, std::span<const UnitSuffix> units);
    // A whole number in the field's unit; -224 for a number with a fraction there.
    std::optional<std::int64_t> whole(std::size_t index, std::span<const UnitSuffix> units);
    // A frequency for the Manual page: the number as given in Hz, kHz or MHz (no suffix: Hz).
    std::optional<FrequencyText> manualFrequency(std::size_t index);
    // A whole number without a suffix, rounded as the standard rounds integer parameters.
    std::optional<std::int64_t> integer(std::size_t index);
    // ON, OFF, or a number (non-zero is ON once rounded).
    std::optional<bool> boolean(std::size_t index);
    // The index of the choice named by character data; each choice in the standard's
    // notation ("INTernal"). -224 when none is named.
    std::optional<int> choice(std::size_t index, std::initializer_list<std::string_view> choices);
    // Character data that names `choice`; nothing else raises an error here.
    bool isChoice(std::size_t index, std::string_view choice) const;

    const Parameter &at(std::size_t index) const { return unit_.parameters[index]; }

private:
    const NumericValue *numeric(std::size_t index);
    // The power of ten the value's suffix gives; nothing, having raised the error, for a
    // suffix the field does not take.
    std::optional<int> suffixShift(const NumericValue &value, std::span<const UnitSuffix> units);

    const ProgramUnit &unit_;
    ClientStatus &client_;
};

// Whether a mnemonic names a choice written in the standard's notation: its short form (the
// upper-case letters) or its whole long form.
bool namesChoice(std::string_view mnemonic, std::string_view choice);

// A parameter as the client wrote it, near enough for an error's detail.
std::string parameterText(const Parameter &parameter);

} // namespace dds::scpi
