// SPDX-License-Identifier: MIT
#include "dnssd/service_record.h"

#include <QRegularExpression>

namespace dds::dnssd {

namespace {

// Builds the DNS-SD record of a generator and recognises such a record when browsing brings it
// back. generatorService and announcedSerial both form the name with instanceFor and utf8Within,
// so a change there alters what is announced and what is accepted together. Device texts are
// cleaned before they are cut, so the limits apply to the final bytes.
constexpr qsizetype MaxLabel = 63;      // bytes of a DNS label: the instance name
constexpr qsizetype MaxTxtString = 255; // bytes of one TXT string, "key=value"
constexpr QStringView InstancePrefix = u"DDS generator";

QString printable(const QString &text) {
    QString out;
    // Replacing comes before trimming, so a control character at either end stays visible: a tab
    // before "A" gives "?A".
    for (const QChar c : text)
        out += (c.category() == QChar::Other_Control) ? QChar(u'?') : c;
    return out.trimmed();
}

// The UTF-8 of text, at most limit bytes, never ending inside a character.
QByteArray utf8Within(const QString &text, qsizetype limit) {
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= limit)
        return bytes;
    qsizetype end = limit;
    // bytes[end] is the first byte to be dropped. If it is a continuation byte (10xxxxxx), its
    // character began earlier and must go whole: with limit 63 and a two-byte character at 62 and
    // 63, end moves to 62.
    while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80)
        --end;
    bytes.truncate(end);
    return bytes;
}

QByteArray txtString(const QByteArray &key, const QString &value) {
    // The key and '=' count towards the limit: "SerialNumber" leaves 255 - 12 - 1 = 242 bytes for
    // the value.
    return key + '=' + utf8Within(printable(value), MaxTxtString - key.size() - 1);
}

QString instanceFor(const QString &serial) {
    return serial.isEmpty() ? InstancePrefix.toString() : InstancePrefix.toString() + u' ' + serial;
}

} // namespace

ServiceRecord generatorService(const DeviceIdentity &device, quint16 port) {
    const QString serial = printable(device.serial);
    // One hexadecimal digit per four bits, highest first: 0x1A05 becomes "1.A.0.5".
    const QString firmware = QStringLiteral("%1.%2.%3.%4")
                                 .arg((device.release >> 12) & 0xFU, 0, 16)
                                 .arg((device.release >> 8) & 0xFU, 0, 16)
                                 .arg((device.release >> 4) & 0xFU, 0, 16)
                                 .arg(device.release & 0xFU, 0, 16)
                                 .toUpper();
    return {
        QString::fromUtf8(utf8Within(instanceFor(serial), MaxLabel)),
        port,
        {
            QByteArrayLiteral("txtvers=1"),
            txtString("Manufacturer", device.manufacturer),
            txtString("Model", device.model),
            txtString("SerialNumber", serial),
            txtString("FirmwareVersion", firmware),
        },
    };
}

std::optional<QString> txtValue(const QList<QByteArray> &txt, const QByteArray &key) {
    for (const QByteArray &entry : txt) {
        const qsizetype equals = entry.indexOf('=');
        const QByteArray name = equals < 0 ? entry : entry.left(equals);
        // The first matching entry wins. A key without '=' counts as present and gives an empty
        // string, not nullopt.
        if (name.compare(key, Qt::CaseInsensitive) == 0)
            return equals < 0 ? QString() : QString::fromUtf8(entry.mid(equals + 1));
    }
    return std::nullopt;
}

std::optional<QString> announcedSerial(const QString &instance, const QList<QByteArray> &txt) {
    const std::optional<QString> version = txtValue(txt, "txtvers");
    const std::optional<QString> serial = txtValue(txt, "SerialNumber");
    // A missing txtvers compares unequal to "1" as well, so it is refused here too.
    if (version != QStringLiteral("1") || !serial)
        return std::nullopt;
    // The name as built, possibly cut to the label's length, then Avahi's " #N" on a
    // collision.
    static const QRegularExpression collisionSuffix(QStringLiteral(" #[0-9]+$"));
    const QString built = QString::fromUtf8(utf8Within(instanceFor(*serial), MaxLabel));
    if (instance == built)
        return serial;
    // remove() changes base itself, so an unchanged size means there was no suffix. "DDS generator
    // 12 #2" leaves "DDS generator 12", which equals the built name; a name shortened for the
    // suffix leaves only a beginning of it.
    QString base = instance;
    if (base.remove(collisionSuffix).size() == instance.size())
        return std::nullopt;
    // Avahi shortens a name at the label's length to make room for the suffix.
    if (base == built || (base.startsWith(InstancePrefix) && built.startsWith(base)))
        return serial;
    return std::nullopt;
}

} // namespace dds::dnssd
