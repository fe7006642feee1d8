// SPDX-License-Identifier: MIT
#include "generator/program_options.h"

#include "device/hidapi/hidapi_backend.h"
#include "sim/simulated_bus.h"
#include "sim/simulated_generator.h"

#include <QStringList>

#include <string>
#include <vector>

namespace dds::generator {

namespace {

// Turns the command line into the HID backend a program runs on. programOptions gives the parser
// its options, readProgramOptions copies the parsed values into a plain struct, and chooseBackend
// builds a real or simulated backend from them. The wire log is opened first and wraps the backend
// last, so either kind is logged the same way. The serial is only carried along: it plays no part
// in choosing the backend.
const QString SerialOption = QStringLiteral("serial");
const QString SimulateOption = QStringLiteral("simulate");
const QString WireLogOption = QStringLiteral("wire-log");

} // namespace

QList<QCommandLineOption> programOptions() {
    // An option with a value name at its end (SN, FILE) takes a value; simulate has none and is a
    // plain flag.
    return {
        {SerialOption,
         QStringLiteral("The generator with this serial number (see 'dds-ctl list'); without "
                        "it, the first one found."),
         QStringLiteral("SN")},
        {SimulateOption,
         QStringLiteral("Drive a simulated generator of this program's own instead of the USB "
                        "hardware.")},
        {WireLogOption,
         QStringLiteral("Write every report sent to the generator ('<ms> > 00 20 ...') and read "
                        "from it ('<ms> < 00 00 ...') to FILE."),
         QStringLiteral("FILE")},
    };
}

ProgramOptions readProgramOptions(const QCommandLineParser &parser) {
    // The order must match the fields of ProgramOptions. An option that was not given yields an
    // empty string, which chooseBackend takes as no wire log.
    return {parser.value(SerialOption), parser.isSet(SimulateOption), parser.value(WireLogOption)};
}

namespace {

// DDS_SIMULATE_SERIALS="A,B": a bench of several simulated generators, plugged in in that
// order; unset, the one generator SIM-0001.
std::vector<std::wstring> simulatedSerials() {
    std::vector<std::wstring> serials;
    const QStringList named =
        qEnvironmentVariable("DDS_SIMULATE_SERIALS").split(u',', Qt::SkipEmptyParts);
    for (const QString &serial : named) {
        // SkipEmptyParts leaves entries of spaces only, so they are dropped here: "A, ,B" gives A
        // and B. Repeated names are kept.
        if (!serial.trimmed().isEmpty())
            serials.push_back(serial.trimmed().toStdWString());
    }
    return serials;
}

// The simulated bus's backend keeps only a weak hold on the bus; this one keeps it alive.
class SimulatedGeneratorBackend : public device::HidBackend {
public:
    SimulatedGeneratorBackend() : bus_(sim::SimulatedBus::create()) {
        const std::vector<std::wstring> serials = simulatedSerials();
        if (serials.empty())
            bus_->plugGenerator();
        for (const std::wstring &serial : serials)
            bus_->plugGenerator(std::make_shared<sim::SimulatedGenerator>(serial));
        inner_ = bus_->makeBackend();
    }

    std::vector<device::HidDeviceInfo> enumerate() override { return inner_->enumerate(); }
    dds::Result<std::unique_ptr<device::HidConnection>> open(const std::string &path) override {
        return inner_->open(path);
    }
    void watch(std::function<void()> changed) override { inner_->watch(std::move(changed)); }

private:
    // Members are destroyed in reverse order, so inner_ goes before the bus it was made from. Keep
    // bus_ declared first.
    std::shared_ptr<sim::SimulatedBus> bus_;
    std::unique_ptr<device::HidBackend> inner_;
};

} // namespace

dds::Result<ChosenBackend> chooseBackend(const ProgramOptions &options) {
    ChosenBackend chosen;
    if (!options.wireLog.isEmpty()) {
        // Opened before any backend is made, so a refusal leaves nothing to undo.
        dds::Result<std::shared_ptr<device::WireLog>> log =
            device::WireLog::open(options.wireLog.toStdString());
        if (!log)
            return dds::Refused{log.error()};
        chosen.wireLog = std::move(*log);
    }
    if (options.simulate)
        chosen.backend = std::make_unique<SimulatedGeneratorBackend>();
    else
        chosen.backend = std::make_unique<device::HidapiBackend>();
    // The log is shared between the wrapper and the caller, who can add notes of its own.
    if (chosen.wireLog)
        chosen.backend =
            std::make_unique<device::WireLogBackend>(std::move(chosen.backend), chosen.wireLog);
    return chosen;
}

} // namespace dds::generator
