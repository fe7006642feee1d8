// SPDX-License-Identifier: MIT
#pragma once

#include "sim/simulated_generator.h"
#include "support/emulated_cable.h"

namespace dds::test {

// An emulated detector's cable to an in-process simulated generator: the last output
// report in its wire log. The generator must outlive the source.
OutputSource generatorOutputSource(const sim::SimulatedGenerator &generator);

} // namespace dds::test
