// SPDX-License-Identifier: MIT
#include "setup/number_fields.h"

#include "entry/number_text.h"
#include "setup/format_words.h"

namespace dds::setup {

namespace {

// Changes number texts between the file's separator and the locale's, and checks one number
// against its field. A file text must first have the file's own shape; it is then swapped into the
// page's form, so one rule, control::refusalOf, judges both forms.
constexpr char FileSeparator = '.';

} // namespace

std::string swapSeparator(std::string_view text) {
    const char local = entry::currentDecimalSeparator();
    std::string swapped(text);
    if (local == FileSeparator)
        return swapped;
    for (char &c : swapped) {
        // Both ways in one pass: with ',' as the locale's separator "1.5" becomes "1,5" and "1,5"
        // becomes "1.5".
        if (c == FileSeparator)
            c = local;
        else if (c == local)
            c = FileSeparator;
    }
    return swapped;
}

dds::Outcome<> checkNumber(const NumberField &field, const std::string &text, TextForm form) {
    std::optional<control::RefusalReason> why;
    if (form == TextForm::File && !entry::isFileNumber(text)) {
        why = control::RefusalReason::NotANumber;
    } else {
        const std::string page = form == TextForm::File ? swapSeparator(text) : text;
        if (const std::optional<control::Refusal> refused = control::refusalOf(page, field.spec)) {
            // Only an out-of-range refusal is dropped; a text refused for another reason still
            // fails.
            if (!(field.rangeByPlan && refused->why == control::RefusalReason::OutOfRange))
                why = refused->why;
        }
    }
    if (!why)
        return dds::Done{};
    return dds::Refused{"setup: " + field.name + " " + quoted(text) + field.afterText + " " +
                        std::string(control::reasonText(*why)) +
                        " (allowed: " + control::rangeText(field.spec.range) + " " +
                        std::string(field.spec.unit) + ")"};
}

} // namespace dds::setup
