// SPDX-License-Identifier: MIT
#include "scpi/server/allowed_clients.h"

#include <QStringList>

namespace dds::scpi {

namespace {

// Turns a comma-separated list of addresses and prefixes into address and length pairs, then tests
// a connecting peer against them. Both sides go through the same IPv4-mapped conversion, because
// Qt matches a subnet only within one protocol. An object with no prefixes admits every peer, a
// state that comes from default construction and not from parsing.
constexpr int Ipv4Bits = 32;
constexpr int Ipv6Bits = 128;

// An address written whole: Qt also takes "10" for 0.0.0.10 and parseSubnet "10/8" for
// 10.0.0.0/8, either easily a slip of the keyboard.
std::optional<QHostAddress> wholeAddress(const QString &text) {
    QHostAddress address;
    if (!address.setAddress(text) || (!text.contains(':') && text.count('.') != 3))
        return std::nullopt;
    return address;
}

std::optional<QPair<QHostAddress, int>> prefixOf(const QString &text) {
    if (!text.contains('/')) {
        const auto single = wholeAddress(text);
        if (!single)
            return std::nullopt;
        const QHostAddress address = plainAddress(*single);
        const bool v4 = address.protocol() == QAbstractSocket::IPv4Protocol;
        return QPair<QHostAddress, int>(address, v4 ? Ipv4Bits : Ipv6Bits);
    }
    if (!wholeAddress(text.section('/', 0, 0)))
        return std::nullopt;
    // parseSubnet reports failure as a length of -1.
    auto prefix = QHostAddress::parseSubnet(text);
    if (prefix.second < 0)
        return std::nullopt;
    // ::ffff:10.0.0.0/104 is 10.0.0.0/8, as the peers it is meant for are taken as IPv4.
    const int mappedBits = Ipv6Bits - Ipv4Bits;
    // Below 96 bits a prefix also covers addresses outside the mapped range, so it has to stay
    // IPv6.
    if (prefix.second >= mappedBits && plainAddress(prefix.first) != prefix.first)
        return QPair<QHostAddress, int>(plainAddress(prefix.first), prefix.second - mappedBits);
    return prefix;
}

} // namespace

QHostAddress plainAddress(const QHostAddress &peer) {
    if (peer.protocol() != QAbstractSocket::IPv6Protocol)
        return peer;
    // Qt converts an IPv4-mapped address (and "::", which no peer has).
    bool mapped = false;
    const quint32 v4 = peer.toIPv4Address(&mapped);
    return mapped ? QHostAddress(v4) : peer;
}

dds::Result<AllowedClients, QString> AllowedClients::parse(const QString &list) {
    AllowedClients allowed;
    // Empty items are kept by split and refused by prefixOf: an empty list or a trailing comma is
    // an error, never "everyone".
    for (const QString &item : list.split(',')) {
        const QString text = item.trimmed();
        const auto prefix = prefixOf(text);
        if (!prefix)
            return dds::Refused{QStringLiteral("'%1' is not an address prefix (e.g. "
                                               "192.168.10.0/24, fd00::/8, 192.168.10.7)")
                                    .arg(text)};
        allowed.prefixes_.append(*prefix);
    }
    return allowed;
}

bool AllowedClients::allows(const QHostAddress &peer) const {
    if (everyone())
        return true;
    const QHostAddress address = plainAddress(peer);
    for (const auto &prefix : prefixes_)
        if (address.isInSubnet(prefix))
            return true;
    return false;
}

QString AllowedClients::text() const {
    QStringList items;
    for (const auto &[address, length] : prefixes_)
        items << address.toString() + '/' + QString::number(length);
    return items.join(QStringLiteral(", "));
}

} // namespace dds::scpi
