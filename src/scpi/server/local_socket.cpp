// SPDX-License-Identifier: MIT
#include "scpi/server/local_socket.h"

#include <QDir>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dds::scpi {

namespace {

// Finds or makes the per-user folder for local sockets, maps generator serials to socket file
// names and back, and identifies the user behind a connection. The folder is checked on each
// request, even when it already existed. Names are built and recognised from the same three
// constants, so a change to one alters both directions, and sockets under the old names are no
// longer listed.
const QString Prefix = QStringLiteral("scpi-");
const QString Suffix = QStringLiteral(".sock");
const QString Plain = QStringLiteral("scpi.sock");

bool safeInName(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
           c == u'-' || c == u'_' || c == u'.';
}

} // namespace

bool runtimeFolderSet() {
    // An unset variable reads as an empty string and fails the same test as a relative path.
    return qEnvironmentVariable("XDG_RUNTIME_DIR").startsWith(u'/');
}

dds::Result<QString, QString> localSocketFolder() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtimeFolderSet())
        return dds::Refused{QStringLiteral(
            "no local socket: XDG_RUNTIME_DIR is unset or not an absolute path (the per-user "
            "runtime folder, /run/user/UID, that a login session sets)")};
    const QByteArray folder = runtime + "/dds-panel";
    // EEXIST is no failure here: whatever already has the name is judged by the checks below. The
    // umask can only take bits away from 0700, never open the folder to others.
    if (mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
        return dds::Refused{
            QStringLiteral("no local socket: cannot make %1: %2")
                .arg(QString::fromLocal8Bit(folder), QString::fromLocal8Bit(std::strerror(errno)))};
    struct stat info {};
    // lstat does not follow a symbolic link, so a link in the folder's place is refused as not a
    // folder, wherever it points.
    if (lstat(folder.constData(), &info) != 0)
        return dds::Refused{
            QStringLiteral("no local socket: cannot read %1: %2")
                .arg(QString::fromLocal8Bit(folder), QString::fromLocal8Bit(std::strerror(errno)))};
    // Another user's folder, or one others may enter, would let them reach or replace it.
    if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid() || (info.st_mode & 0077) != 0)
        return dds::Refused{
            QStringLiteral("no local socket: %1 must be a folder of this user's own, closed to "
                           "others (chmod 700); it is %2, owner uid %3, mode %4")
                .arg(QString::fromLocal8Bit(folder), S_ISDIR(info.st_mode)
                                                         ? QStringLiteral("a folder")
                                                         : QStringLiteral("not a folder"))
                .arg(info.st_uid)
                .arg(info.st_mode & 07777, 4, 8, QChar(u'0'))};
    return QString::fromLocal8Bit(folder);
}

QString localSocketName(const QString &serial) {
    if (serial.isEmpty())
        return Plain;
    QString name = Prefix;
    // Replacing "/" keeps the name a single path component: "AB/12" gives "scpi-AB_12.sock". The
    // change is one way, so reading the serial back yields "AB_12".
    for (const QChar c : serial)
        name += safeInName(c) ? c : QChar(u'_');
    return name + Suffix;
}

std::optional<QString> serialOfSocketName(const QString &fileName) {
    if (fileName == Plain)
        return QString();
    // The size test rejects "scpi-.sock": its 10 characters are all prefix and suffix, leaving no
    // serial.
    if (!fileName.startsWith(Prefix) || !fileName.endsWith(Suffix) ||
        fileName.size() <= Prefix.size() + Suffix.size())
        return std::nullopt;
    // For "scpi-A7.sock", 12 characters long, this takes 2 characters from position 5: "A7".
    return fileName.mid(Prefix.size(), fileName.size() - Prefix.size() - Suffix.size());
}

QStringList localSocketNames(const QString &folder) {
    QStringList names;
    // Qt counts sockets as system files, so QDir::Files alone would leave them out.
    for (const QString &name : QDir(folder).entryList(QDir::System | QDir::Files, QDir::Name)) {
        // Tests whether there is a value, not whether it is empty: "scpi.sock" carries an empty
        // serial and is still listed.
        if (serialOfSocketName(name))
            names << name;
    }
    return names;
}

std::optional<uid_t> peerUid(qintptr descriptor) {
    struct ucred credentials {};
    socklen_t size = sizeof credentials;
    // The kernel supplies these credentials, recorded when the connection was made; the client
    // does not send them. On failure no user id is returned, and the server refuses such a
    // connection.
    if (getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return std::nullopt;
    return credentials.uid;
}

QString localRefusedNotice(std::optional<uid_t> uid) {
    return uid ? QStringLiteral("refused a client at the local socket: user id %1 is not this "
                                "server's user")
                     .arg(*uid)
               : QStringLiteral("refused a client at the local socket: its user is not known");
}

} // namespace dds::scpi
