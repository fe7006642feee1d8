// SPDX-License-Identifier: MIT
#pragma once

#include "measure/detector.h"
#include "measure/line_link.h"

#include <memory>
#include <string>

namespace dds::measure {

// A SCPI power meter or spectrum analyser over any line link: "*CLS" and "*IDN?" at connect,
// then per point the options' tune command followed by "SYST:ERR?" (the only way a SCPI
// instrument says it did not take a setting), and per reading the prepare command, the read
// query, and the error queue again when the answer is not a level, is SCPI's "no reading"
// value, or a prepare command came before it.
Result<std::unique_ptr<Detector>> openScpiDetector(std::string url, std::unique_ptr<LineLink> link,
                                                   const DetectorOptions &options);

// "{hz}" in a command replaced with the frequency as a whole number of hertz.
std::string withFrequency(std::string_view command, double hertz);

} // namespace dds::measure
