// SPDX-License-Identifier: MIT
#include "scpi/program_message.h"

#include "entry/ascii_text.h"

#include <cctype>
#include <cstddef>
#include <optional>
#include <utility>

namespace dds::scpi {

namespace {

// Splits a line of SCPI text into program units, each with a header path, a query mark and
// parameters, in one left-to-right pass without backtracking over units. Parser keeps a single
// position that its methods advance; parse() loops over units, unit() reads a header and calls
// parameter() for each value. The first error is kept in a shared field that callers test after
// each step, and it ends the parse while the units already finished are still returned. The header
// path is remembered from one unit to the next, so units must be parsed in order.
bool isAlpha(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A line feed is left out, so one inside a message counts as an invalid character.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Bytes that no element of a message may hold outside a string.
bool isInvalidCharacter(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && !isSpace(c)) || byte >= 0x7F;
}

// Digits of a header suffix beyond this are out of any range an instrument offers.
constexpr std::size_t MaxSuffixDigits = 9;

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    // Returns the units read before the first error together with that error; the faulty unit
    // itself is dropped. An empty or blank line gives neither units nor error.
    ParsedMessage parse() {
        ParsedMessage message;
        skipSpace();
        while (!atEnd()) {
            // A unit is whole only once its separator or the end of the line is seen.
            ProgramUnit next = unit();
            if (!failure_) {
                skipSpace();
                if (!atEnd() && peek() != ';')
                    unexpected(error::InvalidSeparator);
            }
            if (failure_) {
                message.error = std::move(failure_);
                break;
            }
            message.units.push_back(std::move(next));
            if (atEnd())
                break;
            // Steps over the ';'. Only one at the very end is tolerated: in "A;;B" the second ';'
            // stands where a header must begin and is a syntax error.
            ++pos_;
            skipSpace(); // a ';' before the end of the line is tolerated
        }
        return message;
    }

private:
    bool atEnd() const { return pos_ >= text_.size(); }
    // Gives a NUL at the end, which matches no character class or delimiter, so the scanning loops
    // stop there without a bounds check of their own.
    char peek() const { return atEnd() ? '\0' : text_[pos_]; }
    void skipSpace() {
        while (!atEnd() && isSpace(peek()))
            ++pos_;
    }

    // Ends the parse of the message with a command error: the first one stands, and every
    // step returns at once once there is one. (Not an exception: a client's typing errors
    // are everyday input, and throwing is costly under the sanitizers the fuzzer runs.)
    void fail(int code, std::string detail = {}) {
        if (!failure_)
            failure_ = Error{code, std::move(detail)};
    }

    // What is at the current position cannot go there.
    void unexpected(int code) {
        // A missing character has no text to quote. A forbidden byte is reported as such, whatever
        // code the caller had in mind, and otherwise up to 20 characters from the fault are
        // quoted.
        if (atEnd())
            fail(code);
        else if (isInvalidCharacter(peek()))
            fail(error::InvalidCharacter);
        else
            fail(code, std::string(text_.substr(pos_, 20)));
    }

    // Takes a letter followed by letters, digits or underscores, and returns a view into the
    // message. If no letter comes first, it records the error and returns an empty view, so
    // callers check for failure or look ahead.
    std::string_view mnemonicText() {
        const std::size_t start = pos_;
        if (!isAlpha(peek())) {
            unexpected(error::SyntaxError);
            return {};
        }
        while (!atEnd() && (isAlpha(peek()) || isDigit(peek()) || peek() == '_'))
            ++pos_;
        return text_.substr(start, pos_ - start);
    }

    HeaderNode headerNode() {
        const std::string_view text = mnemonicText();
        if (failure_)
            return {};
        // Trailing digits are the node's numeric suffix ("PRES2").
        std::size_t end = text.size();
        // Only digits at the end are split off: "PRES2" gives PRES and 2, while digits inside a
        // name stay in it. The length limit below applies to the name without its suffix.
        while (end > 0 && isDigit(text[end - 1]))
            --end;
        HeaderNode node{entry::upperAscii(text.substr(0, end)), std::nullopt};
        if (node.mnemonic.size() > MaxMnemonicLength) {
            fail(error::MnemonicTooLong, std::string(text));
            return {};
        }
        if (end < text.size()) {
            const std::string_view digits = text.substr(end);
            if (digits.size() > MaxSuffixDigits) {
                fail(error::HeaderSuffixOutOfRange, std::string(text));
                return {};
            }
            // At most nine digits get here, so the largest suffix is 999999999 and fits an int of
            // 32 bits.
            int suffix = 0;
            for (char d : digits)
                suffix = suffix * 10 + (d - '0');
            node.suffix = suffix;
        }
        return node;
    }

    // Reads one command up to, but not including, its ';'. On failure the returned unit may be
    // empty or half filled, and parse() throws it away.
    ProgramUnit unit() {
        ProgramUnit unit;
        const std::size_t start = pos_;
        // A common command such as *RST neither uses nor changes the current path, so it can stand
        // between two commands of one subsystem.
        if (peek() == '*') {
            ++pos_;
            unit.common = true;
            unit.path.push_back(headerNode());
            if (failure_)
                return {};
        } else {
            std::vector<HeaderNode> nodes;
            const bool fromRoot = peek() == ':';
            if (fromRoot)
                ++pos_;
            nodes.push_back(headerNode());
            // The limit lets one node too many through, just enough for the depth check below to
            // see it, and stops a long header from piling up nodes.
            while (!failure_ && peek() == ':' && nodes.size() <= MaxHeaderDepth) {
                ++pos_;
                nodes.push_back(headerNode());
            }
            if (failure_)
                return {};
            // A leading ':' starts again from the root. Otherwise the header continues the
            // remembered path: after "SWE:STAR 1", a plain "STOP 2" becomes SWE:STOP.
            unit.path = fromRoot ? std::vector<HeaderNode>{} : currentPath_;
            unit.path.insert(unit.path.end(), nodes.begin(), nodes.end());
            if (unit.path.size() > MaxHeaderDepth) {
                fail(error::UndefinedHeader, "header too deep");
                return {};
            }
            // All but the last node is kept for the next unit. An absolute header sets this too,
            // so it also moves the starting point of the units after it.
            currentPath_.assign(unit.path.begin(), unit.path.end() - 1);
        }
        if (peek() == '?') {
            ++pos_;
            unit.query = true;
        }
        // Kept as typed, with any leading ':' and the '?', unlike the path, which is in upper case
        // and completed.
        unit.header = std::string(text_.substr(start, pos_ - start));
        if (atEnd() || peek() == ';')
            return unit;
        // A parameter must be set off from the header by a space; "FREQ,1" is an error.
        if (!isSpace(peek())) {
            unexpected(error::SyntaxError);
            return {};
        }
        skipSpace();
        if (atEnd() || peek() == ';')
            return unit;
        unit.parameters.push_back(parameter());
        // Ends on a failure or on anything but a comma. What stands there instead is judged by
        // parse(), which accepts only ';' or the end of the line.
        for (skipSpace(); !failure_ && peek() == ','; skipSpace()) {
            ++pos_;
            skipSpace();
            // Catches "1,,2" and a comma at the end of a unit, which would otherwise be reported
            // as a plain syntax error.
            if (atEnd() || peek() == ';' || peek() == ',') {
                fail(error::MissingParameter);
                return {};
            }
            unit.parameters.push_back(parameter());
        }
        return unit;
    }

    // The first character alone decides the kind of parameter. Words come back in upper case,
    // whereas strings keep their case.
    Parameter parameter() {
        const char c = peek();
        if (isDigit(c) || c == '+' || c == '-' || c == '.')
            return numeric();
        if (isAlpha(c)) {
            const std::string_view text = mnemonicText();
            if (text.size() > MaxMnemonicLength) {
                fail(error::CharacterDataTooLong, std::string(text));
                return {};
            }
            return {Parameter::Kind::Character, {}, entry::upperAscii(text)};
        }
        if (c == '"' || c == '\'')
            return string();
        if (c == '#')
            fail(error::DataTypeError, "non-decimal and block data are not accepted");
        else
            unexpected(error::SyntaxError);
        return {};
    }

    Parameter numeric() {
        NumericValue value;
        if (peek() == '+' || peek() == '-') {
            value.negative = peek() == '-';
            ++pos_;
        }
        // Whole and fraction digits are gathered into one run, with a count of those after the
        // point. No number is computed, so no precision is lost however long the input is.
        std::string digits;
        int fractionDigits = 0;
        while (isDigit(peek()))
            digits += text_[pos_++];
        if (peek() == '.') {
            ++pos_;
            while (isDigit(peek())) {
                digits += text_[pos_++];
                ++fractionDigits;
            }
        }
        // Refuses a lone sign or point, while "5." and ".5" both pass.
        if (digits.empty()) {
            fail(error::NumericDataError, "no digits");
            return {};
        }
        int exponent = 0;
        if ((peek() == 'E' || peek() == 'e') && startsExponent(pos_ + 1)) {
            exponent = exponentPart();
            if (failure_)
                return {};
        }
        // Catches a second point, as in "1.2.3", or a point after the exponent, as in "1E5.2".
        if (isDigit(peek()) || peek() == '.') {
            fail(error::InvalidCharacterInNumber);
            return {};
        }

        // Exact normal form: no leading zeros, no trailing zeros, zero without a sign.
        const std::size_t first = digits.find_first_not_of('0');
        if (first == std::string::npos) {
            // Clears a sign read earlier, so -0 equals 0. The suffix is read later and is kept.
            value = NumericValue{};
        } else {
            const std::size_t last = digits.find_last_not_of('0');
            value.digits = digits.substr(first, last + 1 - first);
            // For "0012.500" the run is 0012500 with 3 fraction digits. Stripping the zeros leaves
            // 125, with 2 dropped at the end, so the exponent is 0 - 3 + 2 = -1, which is 12.5.
            value.exponent = exponent - fractionDigits + static_cast<int>(digits.size() - 1 - last);
        }

        // Spaces may stand between number and suffix. If no letter follows them, the position goes
        // back, and the spaces are left for the caller to skip.
        const std::size_t afterNumber = pos_;
        skipSpace();
        if (isAlpha(peek())) {
            const std::size_t start = pos_;
            while (isAlpha(peek()))
                ++pos_;
            const std::string_view suffix = text_.substr(start, pos_ - start);
            if (suffix.size() > MaxMnemonicLength) {
                fail(error::InvalidSuffix, std::string(suffix));
                return {};
            }
            value.suffix = entry::upperAscii(suffix);
            // Compound or numbered units such as "M/S" or "V2" are refused, and the detail quotes
            // the suffix with the offending character.
            if (isDigit(peek()) || peek() == '/' || peek() == '.') {
                fail(error::InvalidSuffix, std::string(text_.substr(start, pos_ - start + 1)));
                return {};
            }
        } else {
            pos_ = afterNumber;
        }
        return {Parameter::Kind::Numeric, std::move(value), {}};
    }

    // An 'E' starts an exponent only when digits (after an optional sign) follow it;
    // otherwise it begins a suffix.
    bool startsExponent(std::size_t at) const {
        // The index is checked before each access, as the text may end right after the 'E' or
        // after the sign.
        if (at < text_.size() && (text_[at] == '+' || text_[at] == '-'))
            ++at;
        return at < text_.size() && isDigit(text_[at]);
    }

    // Relies on startsExponent having seen a digit, so there is at least one to read.
    int exponentPart() {
        ++pos_; // 'E'
        bool negative = false;
        if (peek() == '+' || peek() == '-') {
            negative = peek() == '-';
            ++pos_;
        }
        long magnitude = 0;
        while (isDigit(peek())) {
            magnitude = magnitude * 10 + (text_[pos_++] - '0');
            // Checked after every digit, so a long run of digits stops at the first value over the
            // limit instead of growing on. Leading zeros do no harm: 1E0005 is 5.
            if (magnitude > MaxExponent) {
                fail(error::ExponentTooLarge);
                return 0;
            }
        }
        return static_cast<int>(negative ? -magnitude : magnitude);
    }

    // Reads up to the matching quote of the same kind. Separators, the other quote and bytes that
    // are invalid elsewhere are taken as content, so a ';' in a string does not end the unit.
    Parameter string() {
        const char quote = text_[pos_++];
        std::string contents;
        for (;;) {
            if (atEnd()) {
                fail(error::InvalidStringData, "unterminated string");
                return {};
            }
            const char c = text_[pos_++];
            if (c == quote) {
                // A quote followed by another one is content, so 'it''s' gives it's. At the end of
                // the text peek() gives NUL, which closes the string.
                if (peek() != quote)
                    break;
                ++pos_; // a doubled quote stands for one
            }
            contents += c;
        }
        return {Parameter::Kind::String, {}, std::move(contents)};
    }

    // A view, not a copy: the message must outlive the parser.
    std::string_view text_;
    std::size_t pos_ = 0;
    // The path that a header without a leading ':' continues.
    std::vector<HeaderNode> currentPath_;
    // Set once by fail() and moved into the result by parse(), so a Parser serves a single
    // message.
    std::optional<Error> failure_;
};

} // namespace

// A new Parser for each message means that the header path starts at the root each time.
ParsedMessage parseMessage(std::string_view message) {
    return Parser(message).parse();
}

} // namespace dds::scpi
