// SPDX-License-Identifier: MIT
#pragma once

#include <QHostAddress>
#include <QString>

namespace dds::dnssd {

// Avahi's "any interface".
inline constexpr int AnyInterface = -1;

// The IP version a server is reached by: its service is announced over that version's mDNS
// only, so that a client resolving it is not led to an address the server does not listen on.
enum class Family { Any, IPv4, IPv6 };

// Where a server listening on an address is announced.
struct AnnounceScope {
    bool announce = false;
    int interfaceIndex = AnyInterface; // the kernel's index, as Avahi takes it
    QString why; // not announced although beyond loopback: the reason, for the user
    Family family = Family::Any;
};

// Nothing for a loopback address (no other computer could connect); every interface for
// 0.0.0.0 or ::; for another address, the interface of this computer that holds it (nothing
// when none does). The family is the address's; Any for QHostAddress::Any (both).
AnnounceScope announceScopeFor(const QHostAddress &listen);

} // namespace dds::dnssd
