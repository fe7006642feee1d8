// SPDX-License-Identifier: MIT
#include "support/detector_fault.h"

#include <array>
#include <charconv>
#include <string>
#include <utility>

namespace dds::test {

// Turns the text of a fault option into a plan. The word before the colon picks the fault, and
// without a colon the whole text is the word and the plan starts at reading 0. With "silent:3" the
// first three readings are good and the fourth never comes.
Result<FaultPlan> parseFaultPlan(std::string_view text) {
    static constexpr std::array<std::pair<std::string_view, DetectorFault>, 5> Names{{
        {"none", DetectorFault::None},
        {"garbage", DetectorFault::Garbage},
        {"silent", DetectorFault::Silent},
        {"close", DetectorFault::Close},
        {"error", DetectorFault::ErrorQueue},
    }};
    const auto colon = text.find(':');
    const std::string_view name = text.substr(0, colon);
    FaultPlan plan;
    bool known = false;
    for (const auto &[word, fault] : Names)
        if (word == name) {
            plan.fault = fault;
            known = true;
        }
    if (known && colon != std::string_view::npos) {
        const std::string_view count = text.substr(colon + 1);
        const auto [end, error] =
            std::from_chars(count.data(), count.data() + count.size(), plan.afterReadings);
        // The number must fill the rest of the text, so "error:", "error:2x" and "error:-1" are
        // all refused.
        known = !count.empty() && error == std::errc{} && end == count.data() + count.size() &&
                plan.afterReadings >= 0;
    }
    if (!known)
        return Refused{"fault '" + std::string(text) +
                       "': want none, garbage, silent, close or error, optionally :N"};
    return plan;
}

} // namespace dds::test
