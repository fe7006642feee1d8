// SPDX-License-Identifier: MIT
#include "dnssd/avahi_announcer.h"

#include "dnssd/avahi_dbus.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>

namespace dds::dnssd {

namespace {

const QString CollisionError = QStringLiteral("org.freedesktop.Avahi.CollisionError");

} // namespace

AvahiAnnouncer::AvahiAnnouncer(AnnounceScope scope, QObject *parent)
    : QObject(parent), bus_(QDBusConnection::systemBus()), scope_(std::move(scope)) {}

AvahiAnnouncer::~AvahiAnnouncer() {
    // Queued without waiting for the answer; were it lost with the process, the daemon frees
    // the group with the connection.
    if (!group_.isEmpty())
        bus_.send(avahi::objectCall(group_, avahi::EntryGroupInterface, QStringLiteral("Free")));
}

void AvahiAnnouncer::announce(const ServiceRecord &record) {
    // Only a new instance name resets name_. If "Gen" had to become "Gen #2", announcing "Gen"
    // again with another port keeps "Gen #2" instead of running into the same collision.
    if (!wanted_ || wanted_->instance != record.instance)
        name_ = record.instance;
    // A refused service is tried again only when the record differs; repeating the same announce()
    // does not ask the daemon again.
    if (wanted_ != record)
        failed_ = false;
    wanted_ = record;
    start();
    step();
}

// Only the wish is cleared here: step() then finds published_ stale and resets the group. The
// empty group is kept for a later announce(). If a call is under way, the step after its reply
// does this.
void AvahiAnnouncer::withdraw() {
    wanted_.reset();
    step();
}

// Connects to the daemon's signals on first use only: a server that announces nothing never
// touches the bus.
void AvahiAnnouncer::start() {
    if (started_)
        return;
    // Set before the bus is checked, so a missing bus is looked at once and not on each
    // announce().
    started_ = true;
    if (!bus_.isConnected()) {
        sayProblem(QStringLiteral("not announced on the network: %1")
                       .arg(avahi::noBusText(bus_.lastError())));
        return;
    }
    // Matched on interface and member only, before any group exists, so that no signal of
    // the daemon can come before the subscription; no blocking look-up of the name's owner.
    bus_.connect(QString(), avahi::ServerPath, avahi::ServerInterface,
                 QStringLiteral("StateChanged"), this, SLOT(onServerState(int, QString)));
    // The path is left open because the group has none yet, so signals of other groups can arrive
    // too; onGroupState() takes the message in order to compare its path.
    bus_.connect(QString(), QString(), avahi::EntryGroupInterface, QStringLiteral("StateChanged"),
                 this, SLOT(onGroupState(int, QString, QDBusMessage)));
    watcher_ = new QDBusServiceWatcher(avahi::Service, bus_,
                                       QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &oldOwner, const QString &newOwner) {
                // An empty old owner means the daemon has appeared, an empty new one that it has
                // stopped. When both are set it was replaced: the old state is dropped first, then
                // the new daemon is asked from the start.
                if (!oldOwner.isEmpty())
                    daemonVanished();
                if (!newOwner.isEmpty()) {
                    // Needed even if the daemon was already absent: it raises the epoch, so a late
                    // reply to an earlier call cannot overwrite the state set below.
                    forgetDaemon();
                    daemon_ = Daemon::Unknown;
                    said_ = false;
                    failed_ = false;
                    step();
                }
            });
}

// busy_ has to be cleared here, because the reply that would normally clear it is now ignored for
// its old epoch. wanted_ and name_ are kept, so the service can be announced again as it was.
void AvahiAnnouncer::forgetDaemon() {
    ++epoch_;
    busy_ = false;
    collided_ = false;
    group_.clear();
    published_.reset();
}

void AvahiAnnouncer::daemonVanished() {
    forgetDaemon();
    daemon_ = Daemon::Absent;
    if (wanted_)
        sayProblem(QStringLiteral("the Avahi daemon has stopped: not announced on the network "
                                  "until it is back"));
}

void AvahiAnnouncer::sayProblem(const QString &text) {
    // said_ is cleared when a group is established or the daemon gets a new owner, so a later
    // problem is told again.
    if (said_)
        return;
    said_ = true;
    emit problem(text);
}

// Call only while wanted_ is set; it is dereferenced without a test.
ServiceRecord AvahiAnnouncer::current() const {
    ServiceRecord record = *wanted_;
    record.instance = name_;
    return record;
}

// Sends one message and runs done with the reply, which may be an error, so done has to check its
// type. Afterwards step() runs again, which is how the sequence moves on and how changes made
// during the call are picked up.
void AvahiAnnouncer::call(const QDBusMessage &message,
                          std::function<void(const QDBusMessage &)> done) {
    busy_ = true;
    auto *pending = new QDBusPendingCallWatcher(bus_.asyncCall(message), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this, pending, epoch = epoch_, done = std::move(done)] {
                pending->deleteLater();
                // Returns before busy_ is touched, since that flag may by now belong to a call
                // made to the new daemon.
                if (epoch != epoch_)
                    return;
                // Cleared before done runs, so that done can start a follow-up call. That call
                // sets busy_ again, and the step() below then returns at once.
                busy_ = false;
                done(pending->reply());
                step();
            });
}

// One call at a time, from what is wanted and what the daemon holds.
void AvahiAnnouncer::step() {
    if (busy_ || !started_ || !bus_.isConnected())
        return;
    // Nothing else is asked until the daemon's state is known. An error counts as absent, and only
    // a new owner of the service name leads out of that.
    if (daemon_ == Daemon::Unknown) {
        call(avahi::serverCall(QStringLiteral("GetState")), [this](const QDBusMessage &reply) {
            if (reply.type() == QDBusMessage::ErrorMessage) {
                daemon_ = Daemon::Absent;
                if (wanted_)
                    sayProblem(QStringLiteral("not announced on the network: %1")
                                   .arg(avahi::failureText(QDBusError(reply))));
                return;
            }
            const int state = reply.arguments().value(0).toInt();
            daemon_ = state == avahi::ServerRunning ? Daemon::Running : Daemon::NotRunning;
        });
        return;
    }
    if (daemon_ == Daemon::Absent)
        return;
    // Comes before the stale test: once name_ has changed, the published record no longer equals
    // current(), so the following steps reset the group and add the service under the new name.
    if (collided_ && daemon_ == Daemon::Running && wanted_) {
        collided_ = false;
        takeAlternativeName();
        return;
    }
    // The group is created once for each run of the daemon and then reused, reset and filled
    // again, until forgetDaemon() clears its path.
    if (daemon_ == Daemon::Running && wanted_ && !failed_ && group_.isEmpty()) {
        call(avahi::serverCall(QStringLiteral("EntryGroupNew")), [this](const QDBusMessage &reply) {
            if (reply.type() == QDBusMessage::ErrorMessage) {
                failed_ = true;
                sayProblem(QStringLiteral("not announced on the network: %1")
                               .arg(avahi::failureText(QDBusError(reply))));
                return;
            }
            group_ = reply.arguments().value(0).value<QDBusObjectPath>().path();
        });
        return;
    }
    // The order of the tests matters, as current() needs wanted_. A port changed from 5025 to 5026
    // makes the record stale: the group is reset, published_ is cleared by the reply, and the next
    // step adds the service with 5026.
    const bool stale =
        published_ && (daemon_ != Daemon::Running || !wanted_ || *published_ != current());
    if (stale) {
        // Avahi asks for the group's reset when the daemon leaves the running state (its host
        // name is being registered again); the service is added again once it runs.
        call(avahi::objectCall(group_, avahi::EntryGroupInterface, QStringLiteral("Reset")),
             [this](const QDBusMessage &) { published_.reset(); });
        return;
    }
    // group_ is set at this point, because under the same conditions an empty one would have
    // returned above.
    if (daemon_ == Daemon::Running && wanted_ && !failed_ && !published_)
        addService();
}

void AvahiAnnouncer::addService() {
    // This copy is what published_ receives later. If announce() changes wanted_ while the call is
    // under way, the two differ and the next step resets the group.
    const ServiceRecord record = current();
    // The argument types form the D-Bus signature, so they have to stay as they are: the flags
    // unsigned, the port explicitly 16 bits wide.
    const QVariantList arguments{
        scope_.interfaceIndex,
        avahi::protocolOf(scope_.family),
        0u, // flags
        record.instance,
        QString::fromLatin1(ScpiRawType),
        QString(), // the default domain, .local
        QString(), // this host
        QVariant::fromValue<quint16>(record.port),
        avahi::txtArgument(record.txt),
    };
    call(avahi::objectCall(group_, avahi::EntryGroupInterface, QStringLiteral("AddService"),
                           arguments),
         [this, record](const QDBusMessage &reply) {
             if (reply.type() == QDBusMessage::ErrorMessage) {
                 // The name is already taken when the entry is added. published_ is still empty,
                 // so no reset is needed and the step after the new name arrives comes straight
                 // back here.
                 if (reply.errorName() == CollisionError) {
                     takeAlternativeName();
                     return;
                 }
                 failed_ = true;
                 sayProblem(QStringLiteral("not announced on the network: %1")
                                .arg(avahi::failureText(QDBusError(reply))));
                 return;
             }
             // Set before Commit, since the group holds the entry from now on. If Commit fails, a
             // changed record or a withdrawal still resets the group first.
             published_ = record;
             call(avahi::objectCall(group_, avahi::EntryGroupInterface, QStringLiteral("Commit")),
                  [this](const QDBusMessage &commit) {
                      if (commit.type() == QDBusMessage::ErrorMessage) {
                          failed_ = true;
                          sayProblem(QStringLiteral("not announced on the network: %1")
                                         .arg(avahi::failureText(QDBusError(commit))));
                      }
                  });
         });
}

// Avahi's next name for the service ("... #2"), as every DNS-SD service does on a collision.
void AvahiAnnouncer::takeAlternativeName() {
    call(avahi::serverCall(QStringLiteral("GetAlternativeServiceName"), {name_}),
         [this](const QDBusMessage &reply) {
             const QString next = reply.arguments().value(0).toString();
             // An empty or unchanged name counts as failure; going on with it would meet the same
             // collision again and again.
             if (reply.type() == QDBusMessage::ErrorMessage || next.isEmpty() || next == name_) {
                 failed_ = true;
                 sayProblem(QStringLiteral("not announced on the network: the name '%1' is "
                                           "taken")
                                .arg(name_));
                 return;
             }
             name_ = next;
         });
}

void AvahiAnnouncer::onServerState(int state, const QString &) {
    // While the state is unknown the GetState reply decides it, and an absent daemon is taken up
    // again by the owner watcher.
    if (daemon_ == Daemon::Absent || daemon_ == Daemon::Unknown)
        return;
    daemon_ = state == avahi::ServerRunning ? Daemon::Running : Daemon::NotRunning;
    step();
}

void AvahiAnnouncer::onGroupState(int state, const QString &error, const QDBusMessage &message) {
    if (group_.isEmpty() || message.path() != group_)
        return;
    switch (state) {
    // published_ can be empty if this signal arrives after a reset; then there is nothing to
    // report.
    case avahi::GroupEstablished:
        said_ = false;
        if (published_)
            emit announced(published_->instance, published_->port);
        break;
    // Only a flag is set, because a call such as Commit may still be unanswered. The step after
    // its reply, or the one below, then asks for the next name.
    case avahi::GroupCollision:
        // Someone on the network has the name: the group is reset and filled again under
        // the next one.
        collided_ = true;
        break;
    case avahi::GroupFailure:
        failed_ = true;
        sayProblem(QStringLiteral("not announced on the network: %1").arg(error));
        break;
    default:
        break;
    }
    step();
}

} // namespace dds::dnssd
