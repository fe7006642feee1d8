// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace dds::scpi {

// SCPI error numbers used by this instrument (negative: defined by the standard).
namespace error {
inline constexpr int NoError = 0;
inline constexpr int CommandError = -100;
inline constexpr int InvalidCharacter = -101;
inline constexpr int SyntaxError = -102;
inline constexpr int InvalidSeparator = -103;
inline constexpr int DataTypeError = -104;
inline constexpr int ParameterNotAllowed = -108;
inline constexpr int MissingParameter = -109;
inline constexpr int MnemonicTooLong = -112;
inline constexpr int UndefinedHeader = -113;
inline constexpr int HeaderSuffixOutOfRange = -114;
inline constexpr int NumericDataError = -120;
inline constexpr int InvalidCharacterInNumber = -121;
inline constexpr int ExponentTooLarge = -123;
inline constexpr int InvalidSuffix = -131;
inline constexpr int SuffixNotAllowed = -138;
inline constexpr int CharacterDataTooLong = -144;
inline constexpr int StringDataError = -150;
inline constexpr int InvalidStringData = -151;
inline constexpr int ExecutionError = -200;
inline constexpr int SettingsConflict = -221;
inline constexpr int DataOutOfRange = -222;
inline constexpr int IllegalParameterValue = -224;
inline constexpr int DataStale = -230;
inline constexpr int HardwareError = -240;
inline constexpr int HardwareMissing = -241;
inline constexpr int MassStorageError = -250;
inline constexpr int FileNameNotFound = -256;
inline constexpr int FileNameError = -257;
inline constexpr int QueueOverflow = -350;
inline constexpr int InputBufferOverrun = -363;
inline constexpr int QueryInterrupted = -410;
} // namespace error

// One error: its number and, optionally, what this instrument can add about it.
struct Error {
    int code = error::NoError;
    std::string detail;

    friend bool operator==(const Error &, const Error &) = default;
};

// The standard's text for an error number ("Undefined header"); a class's generic text
// for numbers of that class not listed here.
std::string_view errorMessage(int code);

// True for the command errors (-100 to -199): the rest of the message is not executed.
constexpr bool isCommandError(int code) {
    return code <= -100 && code > -200;
}

// The text of SYSTem:ERRor?: <code>,"<message>[;<detail>]".
std::string errorResponse(const Error &error);

} // namespace dds::scpi
