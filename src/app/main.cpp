// SPDX-License-Identifier: MIT
#include "app/display_check.h"
#include "app/exception_display.h"
#include "app/panel_application.h"
#include "app/panel_command_line.h"
#include "app/scpi_window_server.h"
#include "app/tform1.h"
#include "generator/program_options.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int UsageErrorExitCode = 2;

int usageError(const QString &message) {
    const QByteArray name = QCoreApplication::applicationName().toLocal8Bit();
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", name.constData(),
                 qPrintable(message), name.constData());
    return UsageErrorExitCode;
}

QStringList argumentList(int argc, char **argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication::setApplicationName("dds-panel");
    QCoreApplication::setApplicationVersion(DDS_PANEL_VERSION);

    // Read before the application object exists: --help and --version need no display.
    const PanelCommandLine commandLine = parsePanelCommandLine(argumentList(argc, argv));
    switch (commandLine.action) {
    case PanelCommandLine::Action::Help:
    case PanelCommandLine::Action::Version:
        std::fputs(qPrintable(commandLine.text), stdout);
        return 0;
    case PanelCommandLine::Action::UsageError:
        return usageError(commandLine.text);
    case PanelCommandLine::Action::Run:
        break;
    }
    const PanelOptions &options = commandLine.options;
    if (const auto missing = missingDisplay(options.platform, options.display)) {
        std::fprintf(stderr, "%s\n", qPrintable(*missing));
        return NoDisplayExitCode;
    }

    std::unique_ptr<PanelApplication> app;
    {
        PlatformStartGuard guard;
        app = std::make_unique<PanelApplication>(argc, argv);
    }
    // Matches the window to its menu entry and icon on Wayland.
    QGuiApplication::setDesktopFileName("io.github.ddspanel.DdsPanel");

    // Whatever fails while starting is shown; the program still ends normally.
    try {
        // The same backend as dds-ctl's: USB or the simulated generator, with the wire log.
        dds::Result<dds::generator::ChosenBackend> choice =
            dds::generator::chooseBackend(options.program);
        if (!choice) {
            std::fprintf(stderr, "dds-panel: %s\n", choice.error().c_str());
            return UsageErrorExitCode;
        }
        dds::generator::ChosenBackend &chosen = *choice;
        // One driver per generator: the window locks the generator it holds, as dds-ctl does.
        dds::generator::GeneratorSettings settings;
        settings.serial = options.program.serial;
        settings.lockAs = QCoreApplication::applicationName();
        settings.wireLog = chosen.wireLog;
        TForm1 form(std::move(chosen.backend), std::move(settings));
        form.show();
        // The server the context menu starts and stops: --listen and --allow hold for it too.
        form.scpiServer().setOptions(options);
        if (options.scpiPort)
            form.scpiServer().start();
        QApplication::exec();
    } catch (...) {
        showException(currentExceptionMessage());
    }
    return 0;
}
