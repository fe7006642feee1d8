// SPDX-License-Identifier: MIT
#pragma once

#include "dnssd/announce_scope.h"

#include <QByteArray>
#include <QDBusError>
#include <QDBusMessage>
#include <QList>
#include <QString>
#include <QVariant>

namespace dds::dnssd::avahi {

// Avahi's D-Bus API (avahi-daemon's org.freedesktop.Avahi.*.xml).
inline const QString Service = QStringLiteral("org.freedesktop.Avahi");
inline const QString ServerPath = QStringLiteral("/");
inline const QString ServerInterface = QStringLiteral("org.freedesktop.Avahi.Server");
inline const QString EntryGroupInterface = QStringLiteral("org.freedesktop.Avahi.EntryGroup");
inline const QString ServiceBrowserInterface =
    QStringLiteral("org.freedesktop.Avahi.ServiceBrowser");

inline constexpr int InterfaceUnspecified = -1;
inline constexpr int ProtocolUnspecified = -1;
inline constexpr int ProtocolInet = 0;
inline constexpr int ProtocolInet6 = 1;

constexpr int protocolOf(Family family) {
    switch (family) {
    case Family::IPv4:
        return ProtocolInet;
    case Family::IPv6:
        return ProtocolInet6;
    case Family::Any:
        break;
    }
    return ProtocolUnspecified;
}

// AvahiServerState
inline constexpr int ServerRunning = 2;
// AvahiEntryGroupState
inline constexpr int GroupEstablished = 2;
inline constexpr int GroupCollision = 3;
inline constexpr int GroupFailure = 4;

QDBusMessage serverCall(const QString &method, const QVariantList &arguments = {});
QDBusMessage objectCall(const QString &path, const QString &interface, const QString &method,
                        const QVariantList &arguments = {});

// A TXT record as D-Bus's aay.
QVariant txtArgument(const QList<QByteArray> &txt);
// aay back to the TXT record's strings.
QList<QByteArray> txtFromArgument(const QVariant &argument);

// "no Avahi daemon on the system bus" and the like: why a call to the daemon failed.
QString failureText(const QDBusError &error);
// Why the system bus cannot be reached (its connection's last error).
QString noBusText(const QDBusError &error);

} // namespace dds::dnssd::avahi
