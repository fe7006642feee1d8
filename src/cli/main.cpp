// SPDX-License-Identifier: MIT
#include "cli/command_line.h"

#include <QCoreApplication>

#include <clocale>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // Qt's application object has just set every locale category to the user's. The entry
    // rules take their decimal separator from LC_NUMERIC, and numbers typed on a command
    // line or read by scripts use '.' whatever the user's locale: back to "C" for numbers.
    std::setlocale(LC_NUMERIC, "C");
    QCoreApplication::setApplicationName(QStringLiteral("dds-ctl"));
    QCoreApplication::setApplicationVersion(QStringLiteral(DDS_PANEL_VERSION));
    return dds::cli::runCommandLine(QCoreApplication::arguments());
}
