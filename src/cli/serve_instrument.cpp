// SPDX-License-Identifier: MIT
#include "cli/serve_instrument.h"

#include "cli/command_support.h"
#include "protocol/report_codec.h"

#include <chrono>

namespace dds::cli {

namespace {

// Adapts a generator session to the SCPI server's instrument interface with two timers. One asks
// for the status at a fixed interval, and the decoded answer is kept for lastStatus(). The other
// runs from the loss of the generator until the session opens again.
constexpr std::chrono::seconds ReopenInterval{1};

} // namespace

ServeInstrument::ServeInstrument(GeneratorSession &session, QString serial, QObject *parent)
    : QObject(parent), session_(session), serial_(std::move(serial)), sweep_(session) {
    poll_.setInterval(StatusInterval);
    connect(&poll_, &QTimer::timeout, this, &ServeInstrument::poll);
    reopen_.setInterval(ReopenInterval);
    connect(&reopen_, &QTimer::timeout, this, &ServeInstrument::reopen);
    connect(
        &session_, &GeneratorSession::statusReceived, this,
        [this](const protocol::StatusReport &report) { status_ = protocol::decodeStatus(report); });
    connect(&session_, &GeneratorSession::lost, this, &ServeInstrument::onLost);
    // Asks at once instead of waiting out the first interval; the signals are connected above, so
    // the answer is not missed.
    poll();
    poll_.start();
}

std::optional<scpi::GeneratorIdentity> ServeInstrument::heldGenerator() const {
    if (!session_.isOpen())
        return std::nullopt;
    return scpi::GeneratorIdentity{session_.serialNumber().toStdString()};
}

std::optional<protocol::StatusReading> ServeInstrument::lastStatus() const {
    return status_;
}

// Pages for which setStopsSweep is false leave a running sweep alone and go straight to the
// session.
void ServeInstrument::submit(scpi::Page page, const std::vector<protocol::OutputReport> &reports) {
    if (scpi::setStopsSweep(page)) {
        // As the page's Set button: a fresh status period, the sweep stopped first.
        poll_.start();
        sweep_.stop();
    }
    session_.submit(reports);
}

bool ServeInstrument::startSweep(const control::SweepInputs &inputs) {
    return sweep_.start(inputs);
}

void ServeInstrument::stopSweep() {
    sweep_.stop();
}

bool ServeInstrument::sweepRunning() const {
    return sweep_.isRunning();
}

void ServeInstrument::whenWritten(std::function<void()> done) {
    session_.whenWritten(std::move(done));
}

void ServeInstrument::poll() {
    session_.requestStatus();
}

void ServeInstrument::onLost() {
    // Dropped so that lastStatus() does not go on reporting a generator that is gone.
    status_.reset();
    reopen_.start();
    Q_EMIT generatorLost();
}

void ServeInstrument::reopen() {
    // Any result but Opened leaves the timer running, so the next tick tries again with the same
    // serial.
    if (session_.open(serial_) != GeneratorSession::OpenResult::Opened)
        return;
    reopen_.stop();
    // The status was cleared on loss, so a new one is requested before the return is announced.
    poll();
    Q_EMIT generatorFound();
}

} // namespace dds::cli
