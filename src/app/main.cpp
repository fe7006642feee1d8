#include "app/display_check.h"
#include "app/exception_display.h"
#include "app/panel_application.h"
#include "app/panel_command_line.h"
#include "app/tform1.h"
#include "device/hidapi/hidapi_backend.h"
#include "sim/simulated_bus.h"

#include <cstdio>
#include <memory>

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

    // Whatever fails while starting is shown; the program still ends normally.
    try {
        std::shared_ptr<dds::sim::SimulatedBus> bus;
        std::unique_ptr<dds::device::HidBackend> backend;
        if (options.simulate) {
            bus = dds::sim::SimulatedBus::create();
            bus->plugGenerator();
            backend = bus->makeBackend();
        } else {
            backend = std::make_unique<dds::device::HidapiBackend>();
        }
        TForm1 form(std::move(backend));
        form.show();
        QApplication::exec();
    } catch (...) {
        showException(currentExceptionMessage());
    }
    return 0;
}
