// SPDX-License-Identifier: MIT
#include "sim/simulated_generator.h"

#include "sim/generator_protocol.h"

#include <algorithm>
#include <utility>

namespace dds::sim {
namespace {

// Plays the device behind the bus: it holds the settings, a log of received reports and a queue of
// status answers. receive feeds each report through the protocol code and may queue an answer,
// which takeAnswer hands out in order of arrival. The remaining methods let a test look at the
// state or make writes slow, fail or go unanswered. Every method defined here except the
// constructor takes mutex_, which is not recursive, so none of them may call another while holding
// it.
constexpr std::uint64_t MillihertzPerMegahertz = 1'000'000'000;
constexpr std::uint16_t FullPowerMicrowatts = 10'000;

// What a generator holds when it leaves the factory.
constexpr std::array<std::uint16_t, protocol::CorrectionPointCount> FactoryCorrection{
    8000, 8000, 6800, 6800, 7100, 7500, 7900, 8100, 8500, 9000, 9200, 9400, 10000};
constexpr std::array<std::uint64_t, protocol::PresetCount> FactoryPresetMegahertz{10, 20, 30, 40};

} // namespace

SimulatedGenerator::SimulatedGenerator(std::wstring serial, std::uint16_t version)
    : serial_(std::move(serial)), version_(version) {
    state_.correction = FactoryCorrection;
    for (std::size_t i = 0; i < FactoryPresetMegahertz.size(); ++i) {
        // Frequencies are held in millihertz: 10 MHz becomes 10 * 1,000,000,000 = 10,000,000,000,
        // which needs more than 32 bits.
        state_.presetFrequency[i] = FactoryPresetMegahertz[i] * MillihertzPerMegahertz;
        state_.presetPower[i] = FullPowerMicrowatts;
    }
}

void SimulatedGenerator::receive(const protocol::OutputReport &report) {
    std::lock_guard lock(mutex_);
    // Logged before it is applied, so status requests and ignored reports show up too.
    wireLog_.push_back({std::chrono::steady_clock::now(), report});
    // applyReport must stay first in the condition: it changes the state, and a check placed
    // before it could skip that. The answer is a snapshot, so settings that arrive later do not
    // alter it.
    if (applyReport(state_, report) == ReportOutcome::StatusRequest && !withholdAnswers_ &&
        answers_.size() < MaxQueuedAnswers)
        answers_.push_back(encodeStatus(state_));
}

std::optional<protocol::StatusReport> SimulatedGenerator::takeAnswer() {
    std::lock_guard lock(mutex_);
    if (answers_.empty())
        return std::nullopt;
    const protocol::StatusReport answer = answers_.front();
    answers_.pop_front();
    return answer;
}

protocol::StatusReport SimulatedGenerator::statusReport() const {
    std::lock_guard lock(mutex_);
    return encodeStatus(state_);
}

GeneratorState SimulatedGenerator::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

std::vector<WireEntry> SimulatedGenerator::wireLog() const {
    std::lock_guard lock(mutex_);
    return wireLog_;
}

void SimulatedGenerator::clearWireLog() {
    std::lock_guard lock(mutex_);
    wireLog_.clear();
}

void SimulatedGenerator::setPowerSupply(bool attached) {
    std::lock_guard lock(mutex_);
    state_.powerSupply = attached;
}

void SimulatedGenerator::setWriteDelay(std::chrono::microseconds delay) {
    std::lock_guard lock(mutex_);
    writeDelay_ = delay;
}

std::chrono::microseconds SimulatedGenerator::writeDelay() const {
    std::lock_guard lock(mutex_);
    return writeDelay_;
}

void SimulatedGenerator::setWritesFail(bool fail) {
    std::lock_guard lock(mutex_);
    writesFail_ = fail;
}

bool SimulatedGenerator::writesFail() const {
    std::lock_guard lock(mutex_);
    return writesFail_;
}

void SimulatedGenerator::failNextWriteOf(const protocol::OutputReport &report) {
    std::lock_guard lock(mutex_);
    failOnce_.push_back(report);
}

bool SimulatedGenerator::takeWriteFailure(const protocol::OutputReport &report) {
    std::lock_guard lock(mutex_);
    // A standing failure leaves the one-time entries in place for when it is lifted.
    if (writesFail_)
        return true;
    const auto once = std::find(failOnce_.begin(), failOnce_.end(), report);
    if (once == failOnce_.end())
        return false;
    // One entry goes per failed write, so a report registered twice fails twice.
    failOnce_.erase(once);
    return true;
}

void SimulatedGenerator::setWithholdAnswers(bool withhold) {
    std::lock_guard lock(mutex_);
    // Answers already queued stay available; requests that arrive while withholding is on are not
    // answered later.
    withholdAnswers_ = withhold;
}

int SimulatedGenerator::openCount() const {
    std::lock_guard lock(mutex_);
    return opens_;
}

int SimulatedGenerator::closeCount() const {
    std::lock_guard lock(mutex_);
    return closes_;
}

void SimulatedGenerator::noteOpened() {
    std::lock_guard lock(mutex_);
    ++opens_;
}

void SimulatedGenerator::noteClosed() {
    std::lock_guard lock(mutex_);
    ++closes_;
}

} // namespace dds::sim
