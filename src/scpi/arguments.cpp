// SPDX-License-Identifier: MIT
#include "scpi/arguments.h"

#include "entry/ascii_text.h"
#include "entry/number_text.h"
#include "scpi/numeric_text.h"

#include <cctype>

namespace dds::scpi {

// Turns the parameters of one program unit into values for the caller, or raises an error on the
// client and returns nothing. The number readers go through numeric(), which checks the kind, and
// then settle the suffix, either as a power of ten or as a unit item. Names are matched by
// namesChoice(), for which "INTernal" is INT or INTERNAL and the mnemonic must already be in upper
// case. at() does not check its index, so expect(), expectSome() or size() has to come first.
bool namesChoice(std::string_view mnemonic, std::string_view choice) {
    std::string longForm;
    std::string shortForm;
    for (char c : choice) {
        const auto byte = static_cast<unsigned char>(c);
        // Digits belong to both forms, so a choice written "EXTernal2" has the short form EXT2.
        if (std::isupper(byte) || std::isdigit(byte))
            shortForm += c;
        longForm += entry::upperAscii(c);
    }
    return mnemonic == longForm || mnemonic == shortForm;
}

std::string parameterText(const Parameter &parameter) {
    switch (parameter.kind) {
    case Parameter::Kind::Numeric:
        // No shift and a fixed point, so the error shows the number in the client's own unit and
        // the same in every locale.
        return decimalText(parameter.number, 0, '.') + parameter.number.suffix;
    case Parameter::Kind::Character:
        return parameter.text;
    case Parameter::Kind::String:
        return "'" + parameter.text + "'";
    }
    return {};
}

bool Arguments::expect(std::size_t count) {
    if (unit_.parameters.size() < count) {
        client_.raise({error::MissingParameter, unit_.header});
        return false;
    }
    if (unit_.parameters.size() > count) {
        // Names the first parameter too many: with one expected and three given, at(1), the
        // second. It exists because the size is greater than count.
        client_.raise({error::ParameterNotAllowed, parameterText(at(count))});
        return false;
    }
    return true;
}

bool Arguments::expectSome() {
    if (unit_.parameters.empty()) {
        client_.raise({error::MissingParameter, unit_.header});
        return false;
    }
    return true;
}

// The pointer leads into the unit's own parameter and lasts only as long as that does. Null means
// the error has already been raised, so callers return without raising another.
const NumericValue *Arguments::numeric(std::size_t index) {
    const Parameter &parameter = at(index);
    if (parameter.kind != Parameter::Kind::Numeric) {
        client_.raise({error::DataTypeError, parameterText(parameter) + " is not a number"});
        return nullptr;
    }
    return &parameter.number;
}

bool Arguments::suffixShift(const NumericValue &value, std::span<const UnitSuffix> units,
                            int &shift) {
    // The first match wins. A bare number has an empty suffix and so matches the entry with the
    // empty name, which carries the shift for the default unit.
    for (const UnitSuffix &unit : units) {
        // Suffixes compare without regard to case, whatever the locale.
        if (entry::sameIgnoringAsciiCase(unit.name, value.suffix)) {
            shift = unit.shift;
            return true;
        }
    }
    // A list holding just the empty name, such as NoUnit, takes no suffix at all, so one given
    // there is not allowed. Where the list names units, the suffix is merely the wrong one.
    const bool takesSuffix = units.size() > 1 || (units.size() == 1 && !units.front().name.empty());
    client_.raise({takesSuffix ? error::InvalidSuffix : error::SuffixNotAllowed, value.suffix});
    return false;
}

std::optional<std::string> Arguments::decimal(std::size_t index,
                                              std::span<const UnitSuffix> units) {
    const NumericValue *value = numeric(index);
    int shift = 0;
    // The null test must come first, since suffixShift() is given the value itself. Whichever of
    // the two fails has raised the error.
    if (!value || !suffixShift(*value, units, shift))
        return std::nullopt;
    return decimalText(*value, shift, entry::currentDecimalSeparator());
}

std::optional<std::int64_t> Arguments::whole(std::size_t index, std::span<const UnitSuffix> units) {
    const NumericValue *value = numeric(index);
    int shift = 0;
    if (!value || !suffixShift(*value, units, shift))
        return std::nullopt;
    NumericValue shifted = *value;
    shifted.exponent += shift;
    const auto rounded = roundedInteger(shifted);
    // The shift is added before the test, so a fraction in the client's unit may be whole in the
    // field's: exponent -1 with shift 3 becomes 2 and passes, with shift 0 it is refused. Zero
    // passes whatever its exponent.
    if ((!shifted.isZero() && shifted.exponent < 0) || !rounded) {
        client_.raise(
            {error::IllegalParameterValue, parameterText(at(index)) + " is not a whole number"});
        return std::nullopt;
    }
    return rounded;
}

std::optional<FrequencyText> Arguments::manualFrequency(std::size_t index) {
    const NumericValue *value = numeric(index);
    if (!value)
        return std::nullopt;
    // The unit list's item for the suffix; a bare number is in Hz.
    const entry::FrequencyUnitInfo *unit = value->suffix.empty()
                                               ? &entry::unitInfo(entry::FrequencyUnit::Hz)
                                               : entry::unitNamed(value->suffix);
    if (!unit) {
        client_.raise({error::InvalidSuffix, value->suffix});
        return std::nullopt;
    }
    // The number is not converted: 12.5 in MHz stays 12.5, and the unit travels beside it as its
    // list item.
    return FrequencyText{decimalText(*value, 0, entry::currentDecimalSeparator()), unit->item};
}

std::optional<std::int64_t> Arguments::integer(std::size_t index) {
    const NumericValue *value = numeric(index);
    int shift = 0;
    if (!value || !suffixShift(*value, NoUnit, shift))
        return std::nullopt;
    // Unlike whole(), this accepts a fraction and rounds it. An error is raised only when no
    // integer comes out, and the empty result is then returned below.
    const auto rounded = roundedInteger(*value);
    if (!rounded)
        client_.raise({error::DataOutOfRange, parameterText(at(index))});
    return rounded;
}

std::optional<bool> Arguments::boolean(std::size_t index) {
    const Parameter &parameter = at(index);
    if (parameter.kind == Parameter::Kind::Character) {
        if (parameter.text == "ON")
            return true;
        if (parameter.text == "OFF")
            return false;
        client_.raise({error::IllegalParameterValue, parameter.text + ": ON, OFF, 1 or 0"});
        return std::nullopt;
    }
    // Numbers and strings both go this way: integer() refuses a string or a suffix with its own
    // error, and a fraction that rounds to zero gives false.
    const auto value = integer(index);
    if (!value)
        return std::nullopt;
    return *value != 0;
}

std::optional<int> Arguments::choice(std::size_t index,
                                     std::initializer_list<std::string_view> choices) {
    const Parameter &parameter = at(index);
    if (parameter.kind != Parameter::Kind::Character) {
        client_.raise({error::DataTypeError, parameterText(parameter) + " is not a name"});
        return std::nullopt;
    }
    int i = 0;
    std::string allowed;
    for (std::string_view c : choices) {
        if (namesChoice(parameter.text, c))
            return i;
        // i counts the choices passed so far, which makes it the result on a match. It is still 0
        // at the first one, so no bar precedes it: "INTernal|EXTernal".
        allowed += (i++ ? "|" : "") + std::string(c);
    }
    client_.raise({error::IllegalParameterValue, parameter.text + ": " + allowed});
    return std::nullopt;
}

// Lets a caller look for a keyword first and then read the same parameter as something else, with
// no error left behind by the test.
bool Arguments::isChoice(std::size_t index, std::string_view choice) const {
    const Parameter &parameter = at(index);
    return parameter.kind == Parameter::Kind::Character && namesChoice(parameter.text, choice);
}

} // namespace dds::scpi
