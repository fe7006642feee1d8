// SPDX-License-Identifier: MIT
#include "scpi/server/generator_instrument.h"

#include "generator/generator.h"
#include "protocol/report_names.h"
#include "scpi/server/state_files.h"
#include "setup/setup_file.h"
#include "setup/setup_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>
#include <utility>
#include <vector>

namespace dds::scpi {

GeneratorInstrument::GeneratorInstrument(generator::Generator &generator, QObject *parent)
    : QObject(parent), generator_(generator) {}

std::optional<GeneratorIdentity> GeneratorInstrument::heldGenerator() const {
    if (!generator_.isConnected())
        return std::nullopt;
    return GeneratorIdentity{generator_.serialNumber().toStdString()};
}

std::optional<protocol::StatusReading> GeneratorInstrument::lastStatus() const {
    return generator_.lastStatus();
}

bool GeneratorInstrument::statusPending() const {
    return generator_.statusPending();
}

void GeneratorInstrument::whenStatusSettled(std::function<void()> done) {
    generator_.whenStatusSettled(this, std::move(done));
}

void GeneratorInstrument::submit(Page page, const std::vector<protocol::OutputReport> &reports) {
    control::PageResult result;
    result.page = page;
    result.reports = reports;
    generator_.apply(result);
}

bool GeneratorInstrument::startSweep(const control::SweepInputs &inputs) {
    if (!generator_.sweepStartAllowed())
        return false;
    const control::SweepStartResult result = generator_.sweep().start(inputs);
    return result.interval && result.point;
}

bool GeneratorInstrument::startPlan(const control::SweepPlan &plan) {
    if (!generator_.sweepStartAllowed())
        return false;
    generator_.sweep().startPlan(plan);
    return true;
}

void GeneratorInstrument::stopSweep() {
    generator_.sweep().stop();
}

bool GeneratorInstrument::sweepRunning() const {
    return generator_.sweep().isActive();
}

void GeneratorInstrument::whenWritten(WritesDone done) {
    generator_.whenWritten(this, [done = std::move(done)](const generator::WriteTally &tally) {
        if (tally.allWritten()) {
            done(std::nullopt);
            return;
        }
        // What never reached the writer's end (the generator went away) was not written
        // either.
        using State = generator::WriteTally::State;
        std::vector<protocol::OutputReport> lost = tally.reports(State::NotWritten);
        const std::vector<protocol::OutputReport> waiting = tally.reports(State::Waiting);
        lost.insert(lost.end(), waiting.begin(), waiting.end());
        done(Error{error::HardwareError, protocol::reportNames(lost) + " not written"});
    });
}

} // namespace dds::scpi

namespace dds::scpi {

void GeneratorInstrument::whenOperationsComplete(WritesDone done) {
    generator::SweepEngine &sweep = generator_.sweep();
    // A sweep that ends by itself is an operation under way; one that runs until stopped is
    // not, or *OPC? would never answer.
    const auto underWay = [engine = &sweep] { return engine->isActive() && engine->hasEnd(); };
    if (!underWay()) {
        whenWritten(std::move(done));
        return;
    }
    // It ends, or another sweep takes its place (the window's Start, another client's INIT):
    // no stopped comes then, and the new one may run until stopped.
    struct Wait {
        WritesDone done;
        std::vector<QMetaObject::Connection> connections;
    };
    auto wait = std::make_shared<Wait>();
    wait->done = std::move(done);
    const auto check = [this, wait, underWay] {
        if (!wait->done || underWay())
            return;
        for (const QMetaObject::Connection &connection : wait->connections)
            disconnect(connection);
        whenWritten(std::exchange(wait->done, nullptr));
    };
    wait->connections = {
        connect(&sweep, &generator::SweepEngine::stopped, this, check),
        connect(&sweep, &generator::SweepEngine::started, this, check),
        connect(&sweep, &generator::SweepEngine::planStarted, this, check),
    };
}

} // namespace dds::scpi

namespace dds::scpi {

namespace {

// A client sees the setup's name, never the folder it is in.
std::string fileName(const std::string &name) {
    return name + ".json";
}

} // namespace

std::optional<Error> GeneratorInstrument::storeState(const std::string &name,
                                                     const PageSettings &pages) {
    // The dispatcher checked the name; checked again here, where it becomes a path.
    if (!isStateName(name))
        return Error{error::InvalidStringData, std::string(StateNameRule)};
    const std::optional<protocol::StatusReading> status = lastStatus();
    const setup::Setup setup = setupOf(pages, status ? &*status : nullptr);
    if (const dds::Outcome<> checked = setup::checkSetup(setup); !checked)
        return Error{error::ExecutionError, checked.error()};
    const QString folder = setupsFolder();
    if (!QDir().mkpath(folder))
        return Error{error::MassStorageError, "cannot create the setups folder"};
    if (!setup::saveSetup(setupFilePath(folder, name), setup))
        return Error{error::MassStorageError, "cannot write " + fileName(name)};
    return std::nullopt;
}

RecallResult GeneratorInstrument::recallState(const std::string &name) {
    if (!isStateName(name))
        return {std::nullopt, {error::InvalidStringData, std::string(StateNameRule)}};
    const QString path = setupFilePath(setupsFolder(), name);
    const QFileInfo info(path);
    if (!info.exists())
        return {std::nullopt, {error::FileNameNotFound, fileName(name)}};
    // A folder, a pipe or a device of that name is no setup, and a pipe would block.
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        return {std::nullopt, {error::FileNameError, "cannot read " + fileName(name)}};
    if (file.size() > static_cast<qint64>(setup::MaxSetupBytes))
        return {std::nullopt, {error::IllegalParameterValue, std::string(setup::TooLargeError)}};
    const QByteArray bytes = file.read(static_cast<qint64>(setup::MaxSetupBytes) + 1);
    if (file.error() != QFileDevice::NoError)
        return {std::nullopt, {error::FileNameError, "cannot read " + fileName(name)}};
    const dds::Result<setup::Setup> read =
        setup::readSetup(std::string_view(bytes.constData(), bytes.size()));
    if (!read)
        return {std::nullopt, {error::IllegalParameterValue, read.error()}};
    return {recalledStateOf(*read), {}};
}

} // namespace dds::scpi
