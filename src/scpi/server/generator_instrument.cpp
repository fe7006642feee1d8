// SPDX-License-Identifier: MIT
#include "scpi/server/generator_instrument.h"

#include "generator/generator.h"

#include <memory>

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

void GeneratorInstrument::whenWritten(std::function<void()> done) {
    generator_.whenWritten(this, std::move(done));
}

} // namespace dds::scpi

namespace dds::scpi {

void GeneratorInstrument::whenOperationsComplete(std::function<void()> done) {
    generator::SweepEngine &sweep = generator_.sweep();
    // A sweep that ends by itself is an operation under way; one that runs until stopped is
    // not, or *OPC? would never answer.
    if (!sweep.isActive() || !sweep.hasEnd()) {
        whenWritten(std::move(done));
        return;
    }
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(&sweep, &generator::SweepEngine::stopped, this,
                          [this, connection, done = std::move(done)]() mutable {
                              disconnect(*connection);
                              whenWritten(std::move(done));
                          });
}

} // namespace dds::scpi
