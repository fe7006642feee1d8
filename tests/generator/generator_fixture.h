// SPDX-License-Identifier: MIT
#pragma once

#include "generator/generator.h"
#include "sim/simulated_bus.h"
#include "sim/simulated_generator.h"
#include "support/event_pump.h"
#include "support/wire_log.h"

#include <gtest/gtest.h>

#include <memory>

namespace dds::test {

// One Generator over a simulated bus with one generator plugged in, taken at once.
class GeneratorTest : public testing::Test {
protected:
    void makeGenerator(generator::GeneratorSettings settings = {}) {
        core = std::make_unique<generator::Generator>(bus->makeBackend(), std::move(settings));
        core->takeNow();
    }
    // Until count commands (status requests left out) have reached the generator.
    bool waitForCommands(std::size_t count) {
        return pumpUntil([&] { return commands(*device).size() >= count; });
    }

    std::shared_ptr<sim::SimulatedBus> bus = sim::SimulatedBus::create();
    std::shared_ptr<sim::SimulatedGenerator> device = bus->plugGenerator();
    std::unique_ptr<generator::Generator> core;
};

} // namespace dds::test
