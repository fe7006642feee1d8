// SPDX-License-Identifier: MIT
#pragma once

#include "dnssd/announce_scope.h"
#include "dnssd/service_record.h"

#include <QHostAddress>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace dds::generator {
class Generator;
}
namespace dds::dnssd {
class AvahiAnnouncer;
}

namespace dds::scpi {

// The held generator's identity for its announcement; nothing held: empty.
dnssd::DeviceIdentity identityOf(const generator::Generator &generator);

// The SCPI server announced on the network (DNS-SD, through Avahi) while it holds a
// generator: withdrawn when the generator goes, announced again when it comes back, and
// withdrawn when this goes with the server. Nothing is announced for a server on loopback
// only. Never blocks: it may live on the window's thread.
class ServerAnnouncement : public QObject {
    Q_OBJECT
public:
    // say gets the lines for the user (stderr): where it is announced, or why it is not.
    ServerAnnouncement(generator::Generator &generator, const QHostAddress &listen, quint16 port,
                       std::function<void(const QString &)> say, QObject *parent = nullptr);
    ~ServerAnnouncement() override;

private:
    void follow(bool connected);

    generator::Generator &generator_;
    quint16 port_;
    std::function<void(const QString &)> say_;
    std::unique_ptr<dnssd::AvahiAnnouncer> announcer_; // none when not announced at all
};

} // namespace dds::scpi
