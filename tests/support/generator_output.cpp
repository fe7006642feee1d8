// SPDX-License-Identifier: MIT
#include "support/generator_output.h"

namespace dds::test {

// Searches a copy of the wire log from the newest entry back, so reports that outputOf() does not
// decode are passed over; without any output report the result is empty.
OutputSource generatorOutputSource(const sim::SimulatedGenerator &generator) {
    return [&generator]() -> std::optional<OutputState> {
        const std::vector<sim::WireEntry> log = generator.wireLog();
        for (auto entry = log.rbegin(); entry != log.rend(); ++entry)
            if (auto output = outputOf(entry->report.data(), entry->report.size()))
                return output;
        return std::nullopt;
    };
}

} // namespace dds::test
