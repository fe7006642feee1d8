// SPDX-License-Identifier: MIT
#pragma once

#include "entry/result.h"

#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace dds::scpi {

// The addresses a server takes clients from (--allow PREFIX[,PREFIX...]): IPv4 and IPv6
// prefixes such as 192.168.10.0/24 or fd00::/8, or single addresses. No prefix at all lets
// every address in.
class AllowedClients {
public:
    // Every address.
    AllowedClients() = default;
    // The prefixes of a comma-separated list; refused, naming the first bad one, when any
    // is not a prefix.
    static dds::Result<AllowedClients, QString> parse(const QString &list);

    bool everyone() const { return prefixes_.isEmpty(); }
    // An IPv4 client of a dual-stack server comes as ::ffff:a.b.c.d and is taken as a.b.c.d.
    bool allows(const QHostAddress &peer) const;
    // The prefixes as given back in their usual form: "192.168.10.0/24, fd00::/8".
    QString text() const;

private:
    QList<QPair<QHostAddress, int>> prefixes_;
};

// A peer's address as a person reads it: an IPv4-mapped IPv6 address as plain IPv4.
QHostAddress plainAddress(const QHostAddress &peer);

} // namespace dds::scpi
