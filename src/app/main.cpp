#include "app/exception_display.h"
#include "app/panel_application.h"
#include "app/tform1.h"
#include "device/hidapi/hidapi_backend.h"
#include "sim/simulated_bus.h"

#include <QCommandLineParser>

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

} // namespace

int main(int argc, char **argv) {
    PanelApplication app(argc, argv);
    QCoreApplication::setApplicationName("dds-panel");
    QCoreApplication::setApplicationVersion(DDS_PANEL_VERSION);

    QCommandLineParser parser;
    parser.setApplicationDescription("Control panel for a USB DDS signal generator.");
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption simulate("simulate",
                                      "Run on a simulated generator instead of the USB hardware.");
    parser.addOption(simulate);
    if (!parser.parse(QCoreApplication::arguments()))
        return usageError(parser.errorText());
    if (parser.isSet("help"))
        parser.showHelp();
    if (parser.isSet("version"))
        parser.showVersion();
    if (!parser.positionalArguments().isEmpty())
        return usageError("unexpected argument '" + parser.positionalArguments().first() + "'");

    // Whatever fails while starting is shown; the program still ends normally.
    try {
        std::shared_ptr<dds::sim::SimulatedBus> bus;
        std::unique_ptr<dds::device::HidBackend> backend;
        if (parser.isSet(simulate)) {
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
