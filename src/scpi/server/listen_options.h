// SPDX-License-Identifier: MIT
#pragma once

#include "entry/result.h"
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

// --listen ADDR: refused, saying why, when it is not an IP address.
dds::Result<QHostAddress, QString> listenAddress(const QString &typed);
// --allow PREFIX[,PREFIX...]: refused, saying why, when a prefix is bad.
dds::Result<AllowedClients, QString> allowedClients(const QString &typed);

// What to say on stderr once listening, beyond where: who may connect when that is more
// than this computer, or which addresses only; nothing for a loopback server open to all.
std::optional<QString> reachNotice(const QHostAddress &address, quint16 port,
                                   const AllowedClients &allowed);
// The line for a connection refused at accept.
QString refusedNotice(const QHostAddress &peer);

} // namespace dds::scpi
