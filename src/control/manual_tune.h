// SPDX-License-Identifier: MIT
#pragma once

#include "control/manual_page.h"
#include "entry/digit_step.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace dds::control {

// The Manual page's fields that tune by the digit.
enum class TunedField { Frequency, Power };

// The field's range in its unit (the frequency's in the unit of unitItem, Hz when none is
// selected), whole numbers at both ends.
entry::DigitRange tuneRange(TunedField field, int unitItem);

// One step of a field's digit (entry::stepDigit) with the field's range and the pages'
// decimal separator.
std::optional<entry::SteppedText> tuneStep(TunedField field, std::string_view text, int unitItem,
                                           std::size_t digit, std::int64_t steps,
                                           std::size_t cursor);

struct ManualTuneResult {
    FieldResult frequency;
    FieldResult power;
    // The output setting; nothing when a field cannot be read as a number.
    std::optional<protocol::OutputReport> report;
};

// What one tuning step sends: both fields validated by the page's rule (a bad one replaced
// by its fallback, as the Set does, so the field shows what goes out), then the output
// setting alone, one report as a sweep point is. Its frequency and power are converted as
// the Set converts them, so a tuned field and a Set of the same texts give the same bytes.
ManualTuneResult manualTune(const ManualInputs &inputs);

} // namespace dds::control
