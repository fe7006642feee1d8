// SPDX-License-Identifier: MIT
#pragma once

#include "scpi/server/generator_instrument.h"
#include "scpi/server/scpi_server.h"

#include <cstdint>
#include <memory>

namespace dds::generator {
class Generator;
}

// dds-panel --scpi: the SCPI server on the loopback address, driving the window's generator.
class ScpiWindowServer {
public:
    ScpiWindowServer(dds::generator::Generator &generator, std::uint16_t port);

    // Listens; says on stderr where, or why it cannot (the window works on without it).
    bool start();

private:
    std::uint16_t port_;
    dds::scpi::GeneratorInstrument instrument_;
    dds::scpi::ScpiServer server_;
};
