// SPDX-License-Identifier: MIT
#pragma once

#include "app/scpi_window_instrument.h"
#include "scpi/server/scpi_server.h"

#include <cstdint>
#include <memory>

class TForm1;

// dds-panel --scpi: the SCPI server on the loopback address, driving the window's generator.
class ScpiWindowServer {
public:
    ScpiWindowServer(TForm1 &form, std::uint16_t port);

    // Listens; says on stderr where, or why it cannot (the window works on without it).
    bool start();

private:
    std::uint16_t port_;
    ScpiWindowInstrument instrument_;
    dds::scpi::ScpiServer server_;
};
