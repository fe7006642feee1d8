// SPDX-License-Identifier: MIT
#include "scpi/page_words.h"

#include "entry/number_text.h"
#include "scpi/response_text.h"

namespace dds::scpi {

namespace {

// "frequency 300 MHz not in 1 to 200 MHz".
std::string outOfRange(const control::Refusal &refused, std::string_view field) {
    // The shift of 0 leaves the value as it is and only turns the locale's separator into '.', so
    // "12,5" is reported as "12.5". The range and the unit are copied as the refusal gives them.
    return std::string(field) + " " + inUnit(refused.typed, 0) + " " + refused.unit + " not in " +
           refused.range + " " + refused.unit;
}

} // namespace

std::string inUnit(std::string_view fieldText, int shift) {
    return shiftedText(fieldText, shift, entry::currentDecimalSeparator());
}

bool raiseRefusal(const std::optional<control::Refusal> &refused,
                  const std::optional<std::string> &pageError, ClientStatus &client,
                  std::string_view field) {
    // The page's message is used when no field was refused, which covers a Set that could not
    // finish, and when the refused text was not a whole number. Any other refusal goes on to the
    // range error below, even if the page also left a message.
    if (pageError && (!refused || refused->why == control::RefusalReason::NotAWholeNumber)) {
        client.raise({error::IllegalParameterValue, *pageError});
        return true;
    }
    if (refused) {
        client.raise(
            {error::DataOutOfRange, outOfRange(*refused, field.empty() ? refused->field : field)});
        return true;
    }
    return false;
}

} // namespace dds::scpi
