// SPDX-License-Identifier: MIT
#include "dnssd/avahi_dbus.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QMetaType>

namespace dds::dnssd::avahi {

namespace {

// Builds method-call messages for the Avahi daemon, converts TXT records to and from D-Bus
// variants and words bus errors for display. serverCall goes through objectCall, and the finished
// message is left to the caller to send. Both TXT converters register the list type with QtDBus
// before they touch a variant.
void registerTxtType() {
    static const int once = (qDBusRegisterMetaType<QList<QByteArray>>(), 0);
    Q_UNUSED(once);
}

} // namespace

QDBusMessage serverCall(const QString &method, const QVariantList &arguments) {
    return objectCall(ServerPath, ServerInterface, method, arguments);
}

QDBusMessage objectCall(const QString &path, const QString &interface, const QString &method,
                        const QVariantList &arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(Service, path, interface, method);
    call.setArguments(arguments);
    return call;
}

QVariant txtArgument(const QList<QByteArray> &txt) {
    registerTxtType();
    return QVariant::fromValue(txt);
}

QList<QByteArray> txtFromArgument(const QVariant &argument) {
    registerTxtType();
    // A variant made by txtArgument holds the list itself, so it needs no demarshalling.
    if (argument.metaType() == QMetaType::fromType<QList<QByteArray>>())
        return argument.value<QList<QByteArray>>();
    // A value received from the bus may still be a QDBusArgument. Its signature is checked before
    // the cast, so another type gives an empty list.
    if (argument.metaType() != QMetaType::fromType<QDBusArgument>() ||
        argument.value<QDBusArgument>().currentSignature() != QStringLiteral("aay"))
        return {};
    return qdbus_cast<QList<QByteArray>>(argument);
}

QString failureText(const QDBusError &error) {
    switch (error.type()) {
    case QDBusError::ServiceUnknown:
        return QStringLiteral("no Avahi daemon on the system bus");
    case QDBusError::Disconnected:
        return noBusText(error);
    default:
        return QStringLiteral("Avahi: %1")
            .arg(error.message().isEmpty() ? error.name() : error.message());
    }
}

QString noBusText(const QDBusError &error) {
    return QStringLiteral("no D-Bus system bus (%1)").arg(error.message());
}

} // namespace dds::dnssd::avahi
