// SPDX-License-Identifier: MIT
#pragma once

#include "protocol/report_outlet.h"

#include <cstdint>
#include <vector>

namespace backend_test {

using dds::protocol::OutputReport;
using dds::protocol::WriteClass;

// A step of a case: submit a report of this class carrying this tag, or (drop) forget the
// waiting reports of the class.
struct Step {
    WriteClass kind;
    int tag;
    bool drop = false;
};

inline Step command(int tag) {
    return {WriteClass::Command, tag};
}
inline Step sweep(int tag) {
    return {WriteClass::SweepPoint, tag};
}
inline Step poll() {
    return {WriteClass::StatusPoll, 0};
}
inline Step drop(WriteClass kind) {
    return {kind, 0, true};
}

inline OutputReport report(const Step &step) {
    switch (step.kind) {
    case WriteClass::Command:
        return {0x00, 0x12, 0, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(step.tag)};
    case WriteClass::SweepPoint:
        return {0x00, 0x20, 0, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(step.tag)};
    case WriteClass::StatusPoll:
        break;
    }
    return {}; // the status request: nine zero bytes
}

inline std::vector<std::vector<std::uint8_t>> wire(const std::vector<Step> &steps) {
    std::vector<std::vector<std::uint8_t>> bytes;
    for (const Step &step : steps) {
        const OutputReport r = report(step);
        bytes.emplace_back(r.begin(), r.end());
    }
    return bytes;
}

} // namespace backend_test
