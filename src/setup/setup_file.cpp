// SPDX-License-Identifier: MIT
#include "setup/setup_file.h"

#include "setup/setup_reader.h"
#include "setup/setup_writer.h"

#include <QFile>
#include <QSaveFile>

namespace dds::setup {

namespace {

std::string problemWith(const QString &path, const char *doing, const QString &why) {
    return "setup: cannot " + std::string(doing) + " " + path.toStdString() + ": " +
           why.toStdString();
}

} // namespace

dds::Result<Setup> loadSetup(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return dds::Refused{problemWith(path, "read", file.errorString())};
    if (file.size() > static_cast<qint64>(MaxSetupBytes))
        return dds::Refused{std::string(TooLargeError)};
    // One byte more than allowed tells a file that grew, or one with no size to ask (a
    // pipe), from a setup; readSetup refuses it.
    const QByteArray bytes = file.read(static_cast<qint64>(MaxSetupBytes) + 1);
    if (file.error() != QFileDevice::NoError)
        return dds::Refused{problemWith(path, "read", file.errorString())};
    return readSetup(std::string_view(bytes.constData(), bytes.size()));
}

dds::Outcome<> saveSetup(const QString &path, const Setup &setup) {
    if (const dds::Outcome<> checked = checkSetup(setup); !checked) {
        const std::string &refused = checked.error();
        return dds::Refused{"setup: not saved: " + refused.substr(refused.find(' ') + 1)};
    }
    const std::string bytes = writeSetup(setup);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return dds::Refused{problemWith(path, "write", file.errorString())};
    // The flush is asked for on its own: a commit does not fail on what its own flush could
    // not write, and would put a cut file in place.
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size()) ||
        !file.flush() || !file.commit())
        return dds::Refused{problemWith(path, "write", file.errorString())};
    return dds::Done{};
}

} // namespace dds::setup
