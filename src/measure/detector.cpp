// SPDX-License-Identifier: MIT
#include "measure/detector.h"

namespace dds::measure {

Detector::~Detector() = default;

Result<std::unique_ptr<Detector>> openDetector(std::string_view url, const DetectorOptions &) {
    return Refused{"no detector for '" + std::string(url) + "'"};
}

} // namespace dds::measure
