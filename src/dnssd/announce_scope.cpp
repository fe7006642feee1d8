// SPDX-License-Identifier: MIT
#include "dnssd/announce_scope.h"

#include <QNetworkInterface>

namespace dds::dnssd {

namespace {

// An IPv4 address written as IPv6 (::ffff:a.b.c.d) is the IPv4 address; the scope of a
// link-local address is left out.
QHostAddress plain(const QHostAddress &address) {
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        bool mapped = bytes[10] == 0xFF && bytes[11] == 0xFF;
        for (int i = 0; i < 10; ++i)
            mapped = mapped && bytes[i] == 0;
        if (mapped)
            return QHostAddress(quint32(bytes[12]) << 24 | quint32(bytes[13]) << 16 |
                                quint32(bytes[14]) << 8 | quint32(bytes[15]));
        return QHostAddress(bytes);
    }
    return address;
}

} // namespace

AnnounceScope announceScopeFor(const QHostAddress &listen) {
    // Tested before the family is worked out: this address is neither IPv4 nor IPv6 by protocol,
    // and the test below would call it IPv6.
    if (listen == QHostAddress::Any)
        return {true, AnyInterface, {}, Family::Any};
    const QHostAddress address = plain(listen);
    const Family family =
        address.protocol() == QAbstractSocket::IPv4Protocol ? Family::IPv4 : Family::IPv6;
    // The reason stays empty, since there is nothing to tell the user.
    if (address.isLoopback())
        return {false, AnyInterface, {}, family};
    // Must come before the search, as no interface holds a wildcard address.
    if (address == QHostAddress::AnyIPv4 || address == QHostAddress::AnyIPv6)
        return {true, AnyInterface, {}, family};
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            // Both sides pass through plain(), so a link-local address matches whether or not
            // either one carries a scope.
            if (plain(entry.ip()) == address)
                return {true, interface.index(), {}, family};
        }
    }
    return {false, AnyInterface,
            QStringLiteral("no network interface holds %1").arg(address.toString()), family};
}

} // namespace dds::dnssd
