// SPDX-License-Identifier: MIT
#pragma once

#include "app/panel_command_line.h"
#include "entry/result.h"
#include "scpi/server/generator_instrument.h"
#include "scpi/server/scpi_server.h"
#include "scpi/server/server_announcement.h"

#include <QHostAddress>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

namespace dds::generator {
class Generator;
}

// The window's SCPI server: on the address --listen names (loopback by default) and on this
// user's local socket (scpi/server/local_socket.h), driving the window's generator. One per
// window: --scpi starts it as the window opens, the context menu starts and stops it.
class ScpiWindowServer : public QObject {
    Q_OBJECT
public:
    ScpiWindowServer(dds::generator::Generator &generator, const PanelOptions &options,
                     QObject *parent = nullptr);

    // Where it listens and whom it serves from its next start: --scpi, --listen, --allow and
    // --no-announce as the command line gave them (without --scpi: SCPI's port).
    void setOptions(const PanelOptions &options);

    // Listens; says on stderr where, or why it cannot (the window works on without it).
    bool start();
    // Listens, saying where on stderr; refused, saying why, when the port cannot be had.
    // Listening already: nothing changes.
    dds::Outcome<> listen();
    // Stops listening and lets its clients go; the DNS-SD announcement is withdrawn.
    void stop();
    bool isListening() const { return server_.isListening(); }

    // The address it listens on, or will.
    QHostAddress address() const { return address_; }
    // Where it listens once started: a free port when port 0 was asked for; before that, the
    // port it will ask for.
    std::uint16_t port() const { return isListening() ? server_.port() : port_; }
    // Its local socket's path once started, empty when it serves TCP only.
    QString localPath() const { return server_.localPath(); }
    // "127.0.0.1 port 5025", for the user.
    QString where() const;

signals:
    // It started or stopped listening, or was given other options.
    void changed();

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
