// SPDX-License-Identifier: MIT
#include "scpi/server/generator_instrument.h"

#include "generator/generator.h"
#include "protocol/report_names.h"
#include "scpi/saved_state.h"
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

void GeneratorInstrument::submit(const control::PageResult &result) {
    generator_.apply(result);
}

bool GeneratorInstrument::sweepStartAllowed() const {
    return generator_.sweepStartAllowed();
}

bool GeneratorInstrument::startSweep(const control::SweepInputs &inputs) {
    const std::optional<control::SweepStartResult> result = generator_.startSweep(inputs);
    return result && result->interval && result->point;
}

bool GeneratorInstrument::startPlan(const control::SweepPlan &plan) {
    return generator_.startSweep(plan);
}

void GeneratorInstrument::stopSweep() {
    generator_.stopSweep();
}

bool GeneratorInstrument::sweepRunning() const {
    return generator_.sweepRunning();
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
    // A sweep that ends by itself is an operation under way; one that runs until stopped is
    // not, or *OPC? would never answer.
    const auto underWay = [core = &generator_] {
        return core->sweepRunning() && core->sweepHasEnd();
    };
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
        connect(&generator_, &generator::Generator::sweepStopped, this, check),
        connect(&generator_, &generator::Generator::sweepStarted, this, check),
        connect(&generator_, &generator::Generator::sweepPlanStarted, this, check),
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

dds::Outcome<Error> GeneratorInstrument::storeState(const std::string &name,
                                                    const setup::Setup &setup) {
    // The dispatcher checked the name; checked again here, where it becomes a path.
    if (!isStateName(name))
        return dds::Refused{Error{error::InvalidStringData, std::string(StateNameRule)}};
    if (const dds::Outcome<> checked = setup::checkSetup(setup); !checked)
        return dds::Refused{Error{error::ExecutionError, checked.error()}};
    const QString folder = setupsFolder();
    if (!QDir().mkpath(folder))
        return dds::Refused{Error{error::MassStorageError, "cannot create the setups folder"}};
    if (!setup::saveSetup(setupFilePath(folder, name), setup))
        return dds::Refused{Error{error::MassStorageError, "cannot write " + fileName(name)}};
    return dds::Done{};
}

dds::Result<setup::Setup, Error> GeneratorInstrument::recallState(const std::string &name) {
    const auto refuse = [](int code, std::string detail) {
        return dds::Refused{Error{code, std::move(detail)}};
    };
    if (!isStateName(name))
        return refuse(error::InvalidStringData, std::string(StateNameRule));
    const QString path = setupFilePath(setupsFolder(), name);
    const QFileInfo info(path);
    if (!info.exists())
        return refuse(error::FileNameNotFound, fileName(name));
    // A folder, a pipe or a device of that name is no setup, and a pipe would block.
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        return refuse(error::FileNameError, "cannot read " + fileName(name));
    if (file.size() > static_cast<qint64>(setup::MaxSetupBytes))
        return refuse(error::IllegalParameterValue, std::string(setup::TooLargeError));
    const QByteArray bytes = file.read(static_cast<qint64>(setup::MaxSetupBytes) + 1);
    if (file.error() != QFileDevice::NoError)
        return refuse(error::FileNameError, "cannot read " + fileName(name));
    dds::Result<setup::Setup> read =
        setup::readSetup(std::string_view(bytes.constData(), bytes.size()));
    if (!read)
        return refuse(error::IllegalParameterValue, read.error());
    return std::move(read).value();
}

} // namespace dds::scpi
