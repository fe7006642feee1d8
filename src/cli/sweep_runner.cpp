// SPDX-License-Identifier: MIT
#include "cli/sweep_runner.h"

#include "cli/generator_session.h"

namespace dds::cli {

// Sends a sweep's points to a session, one at once and then one per timer tick. start and tick get
// each point from the page's functions and pass it to send, which keeps its frequency in current_
// for the next tick to step from.
SweepRunner::SweepRunner(GeneratorSession &session, QObject *parent)
    : QObject(parent), session_(session) {
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &SweepRunner::tick);
}

bool SweepRunner::start(const control::SweepInputs &accepted) {
    const control::SweepStartResult result = control::sweepStart(accepted);
    // Returns before any member changes, so a refused restart leaves a running sweep going with
    // its old fields.
    if (!result.interval || !result.point)
        return false;
    inputs_ = accepted;
    // QTimer restarts on setInterval() and start(); a running sweep keeps its rhythm.
    if (timer_.interval() != *result.interval)
        timer_.setInterval(*result.interval);
    if (!timer_.isActive())
        timer_.start();
    sent_ = 0;
    send(*result.point);
    return true;
}

void SweepRunner::stop() {
    timer_.stop();
    session_.dropPendingSweepPoints();
}

void SweepRunner::finish() {
    timer_.stop();
}

void SweepRunner::tick() {
    const control::SweepTickResult result = control::sweepTick(current_, inputs_);
    if (result.point)
        send(*result.point);
}

void SweepRunner::send(const control::SweepPoint &point) {
    current_ = point.frequency;
    session_.submit(point.report, protocol::WriteClass::SweepPoint);
    Q_EMIT pointSent(++sent_);
}

} // namespace dds::cli
