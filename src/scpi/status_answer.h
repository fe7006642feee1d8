// SPDX-License-Identifier: MIT
#pragma once

#include "entry/result.h"
#include "protocol/report_codec.h"

#include <string>
#include <string_view>

namespace dds::scpi {

// SYST:STAT?'s answer, the one form a status takes across the network: every field of the
// last status report, frequency (Hz, to the mHz), power (dBm, two decimals), power (µW),
// clock source (INT|EXT), control mode (SOFT|PAN), PLL active, charge-pump current (µA),
// correction active, power supply attached, acknowledge bit:
// "12500000.000,5.00,3162,INT,SOFT,0,75,0,1,0".
std::string statusAnswer(const protocol::StatusReading &reading);

// The status an answer of statusAnswer gives back, every field; refused for a text that is
// not one (the answer of an older or another server).
dds::Result<protocol::StatusReading> readStatusAnswer(std::string_view answer);

} // namespace dds::scpi
