// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace dds::dnssd {

// The service type LXI instruments announce for their raw SCPI socket.
inline constexpr char ScpiRawType[] = "_scpi-raw._tcp";

// What the held generator says of itself over USB.
struct DeviceIdentity {
    QString manufacturer;
    QString model; // the USB product string
    QString serial;
    std::uint16_t release = 0; // USB release number, shown a.b.c.d
};

// One DNS-SD service as announced: the instance name and the TXT record's strings.
struct ServiceRecord {
    QString instance;
    quint16 port = 0;
    QList<QByteArray> txt;

    bool operator==(const ServiceRecord &) const = default;
};

// "DDS generator <serial>" on the server's port, with the TXT keys LXI clients read:
// txtvers=1, Manufacturer, Model, SerialNumber, FirmwareVersion. Control characters become
// '?', and the name and each string are cut (on a character boundary) to DNS's limits.
ServiceRecord generatorService(const DeviceIdentity &device, quint16 port);

// The value of a TXT key (keys compare without case, as DNS-SD says); nothing when absent.
std::optional<QString> txtValue(const QList<QByteArray> &txt, const QByteArray &key);

// The serial of a service this program announced: its TXT has txtvers=1 and a SerialNumber,
// and its instance is the name built from that serial, or the name Avahi gave it after a
// collision ("... #2"). Nothing for any other service of the type.
std::optional<QString> announcedSerial(const QString &instance, const QList<QByteArray> &txt);

} // namespace dds::dnssd
