// SPDX-License-Identifier: MIT
#pragma once

#include "entry/result.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <sys/types.h>

namespace dds::scpi {

// The server's Unix socket, for this user only: in $XDG_RUNTIME_DIR/dds-panel (the folder
// the generator locks are in), one per generator, "scpi-SERIAL.sock" ("scpi.sock" for a
// server that holds no generator at its start), mode 0600.

// Whether the session has a runtime folder at all (XDG_RUNTIME_DIR set and absolute).
bool runtimeFolderSet();
// The folder, made 0700 when missing; refused, saying why, when XDG_RUNTIME_DIR is unset or
// not absolute, or the folder is not a directory of this user's own closed to others.
dds::Result<QString, QString> localSocketFolder();
// The socket's file name for the server of the generator with this serial (may be empty).
QString localSocketName(const QString &serial);
// The serial a socket's file name carries: empty for "scpi.sock", nothing for another file.
std::optional<QString> serialOfSocketName(const QString &fileName);
// The sockets in the folder, by file name.
QStringList localSocketNames(const QString &folder);
// The user id of the process at the other end of a connected Unix socket.
std::optional<uid_t> peerUid(qintptr descriptor);
// The line for a connection at the socket refused for its user.
QString localRefusedNotice(std::optional<uid_t> uid);

} // namespace dds::scpi
