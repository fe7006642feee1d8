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

std::optional<Setup> loadSetup(const QString &path, std::string &error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = problemWith(path, "read", file.errorString());
        return std::nullopt;
    }
    if (file.size() > static_cast<qint64>(MaxSetupBytes)) {
        error = TooLargeError;
        return std::nullopt;
    }
    // One byte more than allowed tells a file that grew, or one with no size to ask (a
    // pipe), from a setup; readSetup refuses it.
    const QByteArray bytes = file.read(static_cast<qint64>(MaxSetupBytes) + 1);
    if (file.error() != QFileDevice::NoError) {
        error = problemWith(path, "read", file.errorString());
        return std::nullopt;
    }
    SetupResult read = readSetup(std::string_view(bytes.constData(), bytes.size()));
    error = std::move(read.error);
    return std::move(read.setup);
}

bool saveSetup(const QString &path, const Setup &setup, std::string &error) {
    if (std::optional<std::string> refused = checkSetup(setup)) {
        error = "setup: not saved: " + refused->substr(refused->find(' ') + 1);
        return false;
    }
    const std::string bytes = writeSetup(setup);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = problemWith(path, "write", file.errorString());
        return false;
    }
    // The flush is asked for on its own: a commit does not fail on what its own flush could
    // not write, and would put a cut file in place.
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size()) ||
        !file.flush() || !file.commit()) {
        error = problemWith(path, "write", file.errorString());
        return false;
    }
    return true;
}

} // namespace dds::setup
