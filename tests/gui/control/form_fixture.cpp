/*
 * Gives the window tests their shared tools: a window on a simulated bus, readers for the
 * generator's wire log and a recorder for error messages. Commands are written asynchronously, so
 * the waiting functions keep the event loop running until a condition on the label or the log
 * holds or the time limit passes. The log readers build on one another, from filtered entries to
 * bare reports to the marker search, and they need a plugged generator.
 */
#include "form_fixture.h"

#include "protocol/report_codec.h"

#include <QTest>

#include <algorithm>
#include <sstream>

using namespace dds;

namespace control_gui {

namespace {
constexpr int WaitMilliseconds = 5000;

bool isStatusRequest(const Report &r) {
    return r[1] == protocol::CMD_STATUS;
}
} // namespace

Report report(const char *hex) {
    // The array starts zeroed and a failed read gives 0, so a text with fewer than nine bytes is
    // padded with zeros at the end.
    Report r{};
    std::istringstream in(hex);
    for (auto &byte : r) {
        unsigned value = 0;
        in >> std::hex >> value;
        byte = static_cast<std::uint8_t>(value);
    }
    return r;
}

Report outputReport(std::int64_t millihertz, std::int32_t microwatts) {
    return protocol::encodeCommand(protocol::CMD_OUTPUT, millihertz, microwatts);
}

QString toHex(const Reports &reports) {
    QStringList lines;
    for (const Report &r : reports)
        lines << QByteArray(reinterpret_cast<const char *>(r.data()), r.size()).toHex(' ');
    return lines.join('\n');
}

FormFixture::FormFixture(bool withGenerator) : bus(sim::SimulatedBus::create()) {
    if (withGenerator)
        generator = bus->plugGenerator();
    // The generator is plugged in before the window exists, so the window finds it on the bus from
    // the start.
    form = std::make_unique<TForm1>(bus->makeBackend());
}

FormFixture::~FormFixture() = default;

bool FormFixture::waitForConnectionText(const QString &text) {
    return QTest::qWaitFor([&] { return form->Label_device_conn_check->text() == text; },
                           WaitMilliseconds);
}

std::vector<sim::WireEntry> FormFixture::commandEntries() const {
    auto log = generator->wireLog();
    // This edits a copy; the generator's own log keeps its status requests.
    std::erase_if(log, [](const sim::WireEntry &e) { return isStatusRequest(e.report); });
    return log;
}

Reports FormFixture::commands() const {
    Reports reports;
    for (const auto &entry : commandEntries())
        reports.push_back(entry.report);
    return reports;
}

bool FormFixture::waitForCommands(std::size_t count) const {
    return QTest::qWaitFor([&] { return commands().size() >= count; }, WaitMilliseconds);
}

std::optional<Reports> FormFixture::takeCommands() {
    const Reports marker = {report("00 12 00 6B 00 00 00 00 00"),
                            report("00 12 00 00 00 01 00 00 00")};
    const auto endsWithMarker = [&](const Reports &all) {
        return all.size() >= marker.size() &&
               std::equal(marker.begin(), marker.end(), all.end() - marker.size());
    };
    form->Button_PLL_setClick();
    Reports all;
    // The predicate refills all on every poll, so after success it holds the very snapshot that
    // ended with the marker.
    if (!QTest::qWaitFor([&] { return endsWithMarker(all = commands()); }, WaitMilliseconds))
        return std::nullopt;
    generator->clearWireLog();
    all.resize(all.size() - marker.size());
    return all;
}

ErrorRecorder::ErrorRecorder()
    : previous_(setExceptionSink([this](const QString &message) { messages << message; })) {}

ErrorRecorder::~ErrorRecorder() {
    setExceptionSink(previous_);
}

std::vector<QLineEdit *> sweepFields(TForm1 &form) {
    return {form.Edit_sweep_time, form.Edit_sweep_power, form.Edit_sweep_start,
            form.Edit_sweep_step, form.Edit_sweep_stop};
}

bool allEnabled(const std::vector<QLineEdit *> &fields) {
    return std::all_of(fields.begin(), fields.end(), [](QLineEdit *f) { return f->isEnabled(); });
}

// Not the opposite of allEnabled(): with some fields enabled and some not, both are false.
bool noneEnabled(const std::vector<QLineEdit *> &fields) {
    return std::none_of(fields.begin(), fields.end(), [](QLineEdit *f) { return f->isEnabled(); });
}

} // namespace control_gui
