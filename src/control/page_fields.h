// SPDX-License-Identifier: MIT
#pragma once

#include "control/refusal.h"
#include "entry/frequency_units.h"

namespace dds::control::page_fields {

// The numeric fields of the pages with their names, ranges and units: the one place a
// refusal takes its words from.

FieldSpec manualFrequency(entry::FrequencyUnit unit); // range and unit of the selected item
FieldSpec manualPower();

FieldSpec sweepTime(); // ms, a whole number
FieldSpec sweepPower();
FieldSpec sweepStart();
FieldSpec sweepStep();
FieldSpec sweepStop();

FieldSpec presetFrequency(int preset); // preset 1 to 4
FieldSpec presetPower(int preset);

FieldSpec correctionValue(int field); // field 0 (10 MHz) to 11 (120 MHz), whole µW

} // namespace dds::control::page_fields
