// SPDX-License-Identifier: MIT
#include "dnssd/service_browser.h"

#include "dnssd/avahi_dbus.h"
#include "dnssd/service_record.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QEventLoop>
#include <QHostAddress>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <map>

namespace dds::dnssd {

namespace {

// Receives the browser's signals. Subscribed to every ServiceBrowser object before the
// browser exists, since the daemon may signal the first items before the caller has its path;
// the daemon sends them to their browser's owner only, and they are kept by path.
class BrowseSession : public QObject {
    Q_OBJECT
public:
    BrowseSession(QDBusConnection bus, QEventLoop &loop) : bus_(std::move(bus)), loop_(loop) {}

    // Empty until browseGenerators has the daemon's answer. The slots drop each signal whose
    // object path differs from it.
    QString path;
    bool allForNow = false;
    QString failure;
    // By instance name: one entry per service, whichever of its addresses is best.
    std::map<QString, AnnouncedGenerator> found;

public Q_SLOTS:
    void itemNew(int interface, int protocol, const QString &name, const QString &type,
                 const QString &domain, uint, const QDBusMessage &message) {
        if (message.path() != path)
            return;
        // Counts resolves still unanswered, so that AllForNow cannot end the loop while an address
        // is on its way.
        ++pending_;
        // The item's own interface and protocol go back to the daemon. Only the protocol of the
        // wanted address is left open, and the last argument is the flags, none set.
        const QVariantList arguments{
            interface, protocol, name, type, domain, avahi::ProtocolUnspecified, 0u};
        auto *watcher = new QDBusPendingCallWatcher(
            bus_.asyncCall(avahi::serverCall(QStringLiteral("ResolveService"), arguments)), this);
        // An error reply counts down too: resolved() ignores it, and one service that cannot be
        // resolved does not hold the loop until the timeout. The watcher is still emitting here,
        // hence deleteLater() instead of delete.
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
            watcher->deleteLater();
            --pending_;
            resolved(watcher->reply());
            finishWhenDone();
        });
    }
    void itemRemove(int, int, const QString &name, const QString &, const QString &, uint,
                    const QDBusMessage &message) {
        if (message.path() == path)
            found.erase(name);
    }
    void failed(const QString &error, const QDBusMessage &message) {
        if (message.path() != path)
            return;
        // Ends the wait at once, even with resolves pending. Their watchers are children of the
        // session and go with it.
        failure = error;
        loop_.quit();
    }
    void allForNowSignal(const QDBusMessage &message) {
        if (message.path() != path)
            return;
        allForNow = true;
        finishWhenDone();
    }

private:
    // (interface, protocol, name, type, domain, host, aprotocol, address, port, txt, flags)
    void resolved(const QDBusMessage &reply) {
        const QVariantList values = reply.arguments();
        // Index 9, the TXT record, is the last value read, so ten values are enough; the flags
        // after it are not used.
        if (reply.type() != QDBusMessage::ReplyMessage || values.size() < 10)
            return;
        AnnouncedGenerator generator;
        generator.instance = values[2].toString();
        generator.host = values[5].toString();
        generator.address = values[7].toString();
        generator.port = static_cast<quint16>(values[8].toUInt());
        // Other programs' services of this type are dropped here, as announcedSerial gives nothing
        // for them.
        const std::optional<QString> serial =
            announcedSerial(generator.instance, avahi::txtFromArgument(values[9]));
        if (!serial)
            return;
        generator.serial = *serial;
        const auto known = found.find(generator.instance);
        if (known == found.end() || better(generator.address, known->second.address))
            found[generator.instance] = generator;
    }

    // IPv4 first, then a global IPv6 address, then a link-local one (which needs its
    // interface to be of use).
    static int rank(const QString &text) {
        const QHostAddress address(text);
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            return 0;
        // Text that does not parse as an address also ends up with 1.
        return address.isLinkLocal() ? 2 : 1;
    }
    static bool better(const QString &candidate, const QString &known) {
        return rank(candidate) < rank(known);
    }

    void finishWhenDone() {
        // Both conditions are needed: pending_ can fall to 0 between two items before AllForNow
        // arrives, and AllForNow can arrive while resolves are still out.
        if (allForNow && pending_ == 0)
            loop_.quit();
    }

    QDBusConnection bus_;
    // Belongs to browseGenerators, which declares the loop before the session so that it outlives
    // it.
    QEventLoop &loop_;
    int pending_ = 0;
};

bool subscribe(QDBusConnection &bus, BrowseSession &session, const char *member, const char *slot) {
    // The empty service and path match every sender and object, because the browser's path is not
    // known yet; the slots do the filtering by path.
    return bus.connect(QString(), QString(), avahi::ServiceBrowserInterface,
                       QString::fromLatin1(member), &session, slot);
}

} // namespace

BrowseResult browseGenerators(std::chrono::milliseconds timeout) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return {{}, avahi::noBusText(bus.lastError())};

    QEventLoop loop;
    BrowseSession session(bus, loop);
    const bool subscribed =
        subscribe(bus, session, "ItemNew",
                  SLOT(itemNew(int, int, QString, QString, QString, uint, QDBusMessage))) &&
        subscribe(bus, session, "ItemRemove",
                  SLOT(itemRemove(int, int, QString, QString, QString, uint, QDBusMessage))) &&
        subscribe(bus, session, "Failure", SLOT(failed(QString, QDBusMessage))) &&
        subscribe(bus, session, "AllForNow", SLOT(allForNowSignal(QDBusMessage)));
    if (!subscribed)
        return {{},
                QStringLiteral("cannot follow Avahi's signals: %1").arg(bus.lastError().message())};

    // QDBus::Block waits without running an event loop, so signals that arrive meanwhile stay
    // queued and reach the slots only in loop.exec(), after session.path is set.
    const QDBusMessage reply =
        bus.call(avahi::serverCall(QStringLiteral("ServiceBrowserNew"),
                                   {avahi::InterfaceUnspecified, avahi::ProtocolUnspecified,
                                    QString::fromLatin1(ScpiRawType), QString(), 0u}),
                 QDBus::Block, static_cast<int>(timeout.count()) + 1000);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return {{}, avahi::failureText(QDBusError(reply))};
    session.path = reply.arguments().value(0).value<QDBusObjectPath>().path();

    // Started once the browser exists, so the time spent creating it is not taken from the
    // browsing. Running out of time is not an error: what was found so far is returned.
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    if (!session.allForNow && session.failure.isEmpty())
        loop.exec();
    // Releases the browser object in the daemon. No answer is needed, so the call does not wait
    // for one.
    bus.call(
        avahi::objectCall(session.path, avahi::ServiceBrowserInterface, QStringLiteral("Free")),
        QDBus::NoBlock);

    BrowseResult result;
    // Services resolved before the failure are still returned along with the error.
    if (!session.failure.isEmpty())
        result.error = QStringLiteral("Avahi: %1").arg(session.failure);
    // The map's order makes the result sorted by instance name. The entries can be moved out
    // because the session is not used again.
    for (auto &[name, generator] : session.found)
        result.found.push_back(std::move(generator));
    return result;
}

} // namespace dds::dnssd

#include "service_browser.moc"
