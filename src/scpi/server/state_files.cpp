// SPDX-License-Identifier: MIT
#include "scpi/server/state_files.h"

#include <QDir>

namespace dds::scpi {

QString setupsFolder() {
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/dds-panel/setups");
}

QString setupFilePath(const QString &folder, const std::string &name) {
    return folder + QLatin1Char('/') + QString::fromStdString(name) + QStringLiteral(".json");
}

} // namespace dds::scpi
