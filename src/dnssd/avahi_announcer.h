// SPDX-License-Identifier: MIT
#pragma once

#include "dnssd/announce_scope.h"
#include "dnssd/service_record.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QDBusMessage;
class QDBusServiceWatcher;

namespace dds::dnssd {

// One service announced through the system's Avahi daemon (an entry group over D-Bus).
// Every call to the daemon is asynchronous, so it may live on a UI thread. It follows the
// daemon: announces once it runs, again when it comes back or its host name changes, under
// Avahi's alternative name after a collision. Main thread only. What is announced is
// withdrawn when this goes (or, at the latest, by the daemon when the process ends).
class AvahiAnnouncer : public QObject {
    Q_OBJECT
public:
    // Announced where the scope says (every interface, both IP versions, by default).
    explicit AvahiAnnouncer(AnnounceScope scope = {true, AnyInterface, {}, Family::Any},
                            QObject *parent = nullptr);
    ~AvahiAnnouncer() override;

    // Announces the service (instead of the one before, if it differs).
    void announce(const ServiceRecord &record);
    void withdraw();

Q_SIGNALS:
    // The daemon has published the service under this name.
    void announced(const QString &instance, quint16 port);
    // One line for the user when announcing cannot be done (no daemon, a failure); said
    // once until the daemon comes (back).
    void problem(const QString &text);

private:
    enum class Daemon { Unknown, Absent, NotRunning, Running };

    void start();
    void step();
    void call(const QDBusMessage &message, std::function<void(const QDBusMessage &)> done);
    void addService();
    void takeAlternativeName();
    void forgetDaemon();
    void daemonVanished();
    void sayProblem(const QString &text);
    ServiceRecord current() const;

    Q_SLOT void onServerState(int state, const QString &error);
    Q_SLOT void onGroupState(int state, const QString &error, const QDBusMessage &message);

    QDBusConnection bus_;
    QDBusServiceWatcher *watcher_ = nullptr;
    AnnounceScope scope_;
    bool started_ = false;
    Daemon daemon_ = Daemon::Unknown;
    std::optional<ServiceRecord> wanted_;
    QString name_; // the instance name asked of Avahi: the record's, or its alternative
    std::optional<ServiceRecord> published_; // what the entry group holds now
    QString group_;                          // the entry group's object path
    bool busy_ = false;                      // a call to the daemon is under way
    bool failed_ = false;   // the daemon refused the service: not asked again until it changes
    bool collided_ = false; // the group met a name taken on the network
    bool said_ = false;
    unsigned epoch_ = 0; // replies from before the daemon went are ignored
};

} // namespace dds::dnssd
