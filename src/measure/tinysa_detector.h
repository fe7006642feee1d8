// SPDX-License-Identifier: MIT
#pragma once

#include "measure/detector.h"

#include <memory>
#include <string>

namespace dds::measure {

// A tinySA over its USB serial port, through its text shell (each command ends with "\r",
// is echoed, and its output ends with the prompt "ch> "):
// - at connect, an empty line (answered by a prompt), "version" (its first line is the
//   identity) and "trace dBm" (levels in dBm whatever the screen showed);
// - per reading, "scan LOW HIGH POINTS 2": one fresh sweep of POINTS points from LOW to
//   HIGH Hz (pausing the continuous sweep), one line per point whose first number is the
//   level; the strongest is the reading;
// - on close, "resume", so the screen sweeps again.
Result<std::unique_ptr<Detector>> openTinySa(std::string url, const std::string &path,
                                             const DetectorOptions &options);

} // namespace dds::measure
