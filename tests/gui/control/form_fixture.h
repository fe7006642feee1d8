#pragma once

#include "app/exception_display.h"
#include "app/tform1.h"
#include "protocol/report.h"
#include "sim/simulated_bus.h"
#include "sim/simulated_generator.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace control_gui {

using Report = dds::protocol::OutputReport;
using Reports = std::vector<Report>;

// "00 20 00 DD 0E E9 02 5A 0C" as a report.
Report report(const char *hex);
// A CMD_OUTPUT report.
Report outputReport(std::int64_t millihertz, std::int32_t microwatts);
// One line per report, for comparisons that print what differs.
QString toHex(const Reports &reports);

// The window over a simulated bus, with one generator plugged in unless told otherwise.
class FormFixture {
public:
    explicit FormFixture(bool withGenerator = true);
    ~FormFixture();

    // Waits until the window shows the given connection text.
    bool waitForConnectionText(const QString &text);
    bool waitConnected() { return waitForConnectionText("Connected"); }

    // What the generator received, status requests left out.
    Reports commands() const;
    std::vector<dds::sim::WireEntry> commandEntries() const;
    // Waits until at least count commands have arrived (they are written asynchronously).
    bool waitForCommands(std::size_t count) const;
    // Every command the generator received since the last take: a PLL Set is sent behind
    // them as a marker, and once it has arrived nothing sent before it can still be on its
    // way. The log starts afresh; the marker is not returned, nothing is when it does not
    // arrive. Needs the PLL page at its initial selection.
    std::optional<Reports> takeCommands();

    std::shared_ptr<dds::sim::SimulatedBus> bus;
    std::shared_ptr<dds::sim::SimulatedGenerator> generator;
    std::unique_ptr<TForm1> form;
};

// Records what the error box would show.
class ErrorRecorder {
public:
    ErrorRecorder();
    ~ErrorRecorder();
    QStringList messages;

private:
    ExceptionSink previous_;
};

// The five sweep fields in the order the sweep enables them.
std::vector<QLineEdit *> sweepFields(TForm1 &form);
bool allEnabled(const std::vector<QLineEdit *> &fields);
bool noneEnabled(const std::vector<QLineEdit *> &fields);

} // namespace control_gui
