// SPDX-License-Identifier: MIT
#pragma once

#include "scpi/server/allowed_clients.h"

#include <QHostAddress>
#include <QString>

#include <optional>

namespace dds::scpi {

// The options that say where a server listens and whom it serves, read and told the same
// way by dds-ctl serve and dds-panel --scpi.

// The options' help, the same in both programs.
QString listenOptionHelp();
QString allowOptionHelp();

// --listen ADDR: nothing, with *error saying why, when it is not an IP address.
std::optional<QHostAddress> listenAddress(const QString &typed, QString *error);
// --allow PREFIX[,PREFIX...]: nothing, with *error saying why, when a prefix is bad.
std::optional<AllowedClients> allowedClients(const QString &typed, QString *error);

// What to say on stderr once listening, beyond where: who may connect when that is more
// than this computer, or which addresses only; nothing for a loopback server open to all.
std::optional<QString> reachNotice(const QHostAddress &address, quint16 port,
                                   const AllowedClients &allowed);
// The line for a connection refused at accept.
QString refusedNotice(const QHostAddress &peer);

} // namespace dds::scpi
