// SPDX-License-Identifier: MIT
#include "scpi/scpi_error.h"

#include <array>
#include <utility>

namespace dds::scpi {

namespace {

// Turns error numbers into the text a client reads. errorMessage searches this table for the exact
// number, then for the hundred it belongs to, and errorResponse joins number, message and cleaned
// detail into one quoted string. The rows for -100, -200, -300 and -400 double as the class texts,
// so removing one also changes the answer for unlisted numbers.
constexpr std::array<std::pair<int, std::string_view>, 34> Messages{{
    {error::NoError, "No error"},
    {error::CommandError, "Command error"},
    {error::InvalidCharacter, "Invalid character"},
    {error::SyntaxError, "Syntax error"},
    {error::InvalidSeparator, "Invalid separator"},
    {error::DataTypeError, "Data type error"},
    {error::ParameterNotAllowed, "Parameter not allowed"},
    {error::MissingParameter, "Missing parameter"},
    {error::MnemonicTooLong, "Program mnemonic too long"},
    {error::UndefinedHeader, "Undefined header"},
    {error::HeaderSuffixOutOfRange, "Header suffix out of range"},
    {error::NumericDataError, "Numeric data error"},
    {error::InvalidCharacterInNumber, "Invalid character in number"},
    {error::ExponentTooLarge, "Exponent too large"},
    {error::InvalidSuffix, "Invalid suffix"},
    {error::SuffixNotAllowed, "Suffix not allowed"},
    {error::CharacterDataTooLong, "Character data too long"},
    {error::StringDataError, "String data error"},
    {error::InvalidStringData, "Invalid string data"},
    {error::ExecutionError, "Execution error"},
    {error::SettingsConflict, "Settings conflict"},
    {error::DataOutOfRange, "Data out of range"},
    {error::IllegalParameterValue, "Illegal parameter value"},
    {error::DataStale, "Data corrupt or stale"},
    {error::HardwareError, "Hardware error"},
    {error::HardwareMissing, "Hardware missing"},
    {error::MassStorageError, "Mass storage error"},
    {error::FileNameNotFound, "File name not found"},
    {error::FileNameError, "File name error"},
    {-300, "Device-specific error"},
    {error::QueueOverflow, "Queue overflow"},
    {error::InputBufferOverrun, "Input buffer overrun"},
    {-400, "Query error"},
    {error::QueryInterrupted, "Query INTERRUPTED"},
}};

// A detail is the instrument's own words, but may quote what a client sent: keep it short,
// printable, and free of the quote that would end the string.
constexpr std::size_t MaxDetail = 80;

// The limit counts input bytes before quotes are doubled, so 80 quotes come out as 160 characters.
// A UTF-8 character outside ASCII becomes one ? per byte, and a line break becomes ? too, which
// keeps the response on one line.
std::string quotedDetail(std::string_view detail) {
    std::string out;
    for (char c : detail.substr(0, MaxDetail)) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"')
            out += "\"\"";
        else
            out += (byte >= 0x20 && byte < 0x7F) ? c : '?';
    }
    if (detail.size() > MaxDetail)
        out += "...";
    return out;
}

} // namespace

std::string_view errorMessage(int code) {
    for (const auto &[number, text] : Messages)
        if (number == code)
            return text;
    // The generic text of the class the number belongs to.
    const int classCode = code / 100 * 100;
    // Integer division drops towards zero: -115 gives -1, then -100, "Command error". Numbers from
    // -99 to 99 give class 0, skipped here so that an unlisted 5 is not answered with "No error".
    for (const auto &[number, text] : Messages)
        if (number == classCode && classCode != 0)
            return text;
    return "Unknown error";
}

// Code -222 with detail a"b gives -222,"Data out of range;a""b". The message goes in unescaped, so
// table texts must hold no quotes; the line end is left to the caller.
std::string errorResponse(const Error &error) {
    std::string text = std::to_string(error.code) + ",\"" + std::string(errorMessage(error.code));
    if (!error.detail.empty())
        text += ";" + quotedDetail(error.detail);
    return text + "\"";
}

} // namespace dds::scpi
