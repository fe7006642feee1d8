// SPDX-License-Identifier: MIT
#pragma once

#include "app/panel_command_line.h"
#include "scpi/server/generator_instrument.h"
#include "scpi/server/scpi_server.h"
#include "scpi/server/server_announcement.h"

#include <QHostAddress>

#include <cstdint>
#include <memory>

namespace dds::generator {
class Generator;
}

// dds-panel --scpi: the SCPI server on the address --listen names (loopback by default) and
// on this user's local socket (scpi/server/local_socket.h), driving the window's generator.
class ScpiWindowServer {
public:
    ScpiWindowServer(dds::generator::Generator &generator, const PanelOptions &options);

    // Listens; says on stderr where, or why it cannot (the window works on without it).
    bool start();
    // Where it listens once started: a free port when port 0 was asked for.
    std::uint16_t port() const { return server_.port(); }
    // Its local socket's path once started, empty when it serves TCP only.
    QString localPath() const { return server_.localPath(); }

private:
    std::uint16_t port_;
    QHostAddress address_;
    dds::scpi::AllowedClients allowed_;
    dds::scpi::GeneratorInstrument instrument_;
    dds::scpi::ScpiServer server_;
    dds::generator::Generator &generator_;
    bool announce_;
    std::unique_ptr<dds::scpi::ServerAnnouncement> announcement_; // once listening
};
