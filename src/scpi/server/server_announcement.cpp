// SPDX-License-Identifier: MIT
#include "scpi/server/server_announcement.h"

#include "device/hid_device.h"
#include "dnssd/avahi_announcer.h"
#include "generator/generator.h"

namespace dds::scpi {

// Keeps a DNS-SD announcement in step with whether the generator is connected. The constructor
// first asks whether the listen address is to be announced; if so, it creates the announcer,
// connects the signals and calls follow once for the current state. Later connection changes go
// through the same follow, which reads the identity afresh before announcing.
dnssd::DeviceIdentity identityOf(const generator::Generator &generator) {
    const device::HidDevice *device = generator.heldDevice();
    if (!device)
        return {};
    return {
        QString::fromStdWString(device->manufacturer()),
        QString::fromStdWString(device->product()),
        QString::fromStdWString(device->GetSerialNumber()),
        device->Attributes().VersionNumber,
    };
}

ServerAnnouncement::ServerAnnouncement(generator::Generator &generator, const QHostAddress &listen,
                                       quint16 port, std::function<void(const QString &)> say,
                                       QObject *parent)
    : QObject(parent), generator_(generator), port_(port), say_(std::move(say)) {
    const dnssd::AnnounceScope scope = dnssd::announceScopeFor(listen);
    if (!scope.announce) {
        if (!scope.why.isEmpty())
            say_(QStringLiteral("not announced on the network: %1").arg(scope.why));
        // announcer_ stays null here. That is safe for follow, which dereferences it unchecked,
        // because nothing has been connected yet that could call it.
        return;
    }
    announcer_ = std::make_unique<dnssd::AvahiAnnouncer>(scope);
    connect(announcer_.get(), &dnssd::AvahiAnnouncer::problem, this,
            [this](const QString &text) { say_(text); });
    connect(announcer_.get(), &dnssd::AvahiAnnouncer::announced, this,
            [this](const QString &instance, quint16 port) {
                say_(QStringLiteral("announced on the network as '%1' (%2 port %3)")
                         .arg(instance, QString::fromLatin1(dnssd::ScpiRawType))
                         .arg(port));
            });
    connect(&generator_, &generator::Generator::connectionChanged, this,
            [this](bool connected) { follow(connected); });
    // A generator that was already connected emits no change now, so the starting state is applied
    // by hand.
    follow(generator_.isConnected());
}

// Defined here because the header only forward-declares AvahiAnnouncer, and unique_ptr needs the
// complete type to delete it.
ServerAnnouncement::~ServerAnnouncement() = default;

void ServerAnnouncement::follow(bool connected) {
    if (connected)
        announcer_->announce(dnssd::generatorService(identityOf(generator_), port_));
    else
        announcer_->withdraw();
}

} // namespace dds::scpi
