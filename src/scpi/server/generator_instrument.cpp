// SPDX-License-Identifier: MIT
#include "scpi/server/generator_instrument.h"

#include "generator/generator.h"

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
