// SPDX-License-Identifier: MIT
#include "cli/command_line.h"
#include "cli/response_command.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <clocale>
#include <memory>

int main(int argc, char **argv) {
    QStringList given;
    for (int i = 1; i < argc; ++i)
        given << QString::fromLocal8Bit(argv[i]);
    // Drawing a plot's text needs a QGuiApplication; on the offscreen platform it needs no
    // display, and every other command keeps the plain application object.
    std::unique_ptr<QCoreApplication> app;
    if (dds::cli::drawsPlot(given)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    // Qt's application object has just set every locale category to the user's. The entry
    // rules take their decimal separator from LC_NUMERIC, and numbers typed on a command
    // line or read by scripts use '.' whatever the user's locale: back to "C" for numbers.
    std::setlocale(LC_NUMERIC, "C");
    QCoreApplication::setApplicationName(QStringLiteral("dds-ctl"));
    QCoreApplication::setApplicationVersion(QStringLiteral(DDS_PANEL_VERSION));
    return dds::cli::runCommandLine(QCoreApplication::arguments());
}
