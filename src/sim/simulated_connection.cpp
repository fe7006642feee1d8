// SPDX-License-Identifier: MIT
#include "sim/simulated_connection.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>
#include <utility>

namespace dds::sim {
namespace {

// Carries reads and writes between a host-side handle and one attachment on the bus. Both calls
// lock the weak core, check by entry id that the device is still plugged in, and share the core's
// mutex and wake condition: a delivered report wakes readers, which then try to take an answer.
// Where the bus mutex and a generator's mutex are both held, the bus mutex is taken first; the
// reverse order could deadlock.
constexpr int Failed = -1;
constexpr int TimedOut = 0;

} // namespace

SimulatedConnection::SimulatedConnection(std::weak_ptr<BusCore> core, std::uint64_t entryId,
                                         std::shared_ptr<SimulatedGenerator> generator)
    : core_(std::move(core)), entryId_(entryId), generator_(std::move(generator)) {
    if (generator_)
        generator_->noteOpened();
}

SimulatedConnection::~SimulatedConnection() {
    if (generator_)
        generator_->noteClosed();
}

int SimulatedConnection::write(const std::uint8_t *data, std::size_t length) {
    const std::shared_ptr<BusCore> core = core_.lock();
    if (!core || !data || length == 0)
        return Failed;
    if (generator_)
        return writeToGenerator(*core, data, length);
    std::lock_guard lock(core->mutex);
    return core->isPlugged(entryId_)
               ? static_cast<int>(std::min<std::size_t>(length, std::numeric_limits<int>::max()))
               : Failed;
}

int SimulatedConnection::writeToGenerator(BusCore &core, const std::uint8_t *data,
                                          std::size_t length) {
    if (length != protocol::ReportSize)
        return Failed;
    protocol::OutputReport report;
    std::copy_n(data, protocol::ReportSize, report.begin());

    const auto delay = generator_->writeDelay();
    std::unique_lock lock(core.mutex);
    // A slow write still ends at once when the device is pulled out.
    const auto gone = [&] { return !core.isPlugged(entryId_); };
    // The wait releases the bus mutex, so other handles keep working during the delay.
    if (delay.count() > 0)
        core.wake.wait_for(lock, delay, gone);
    // The order matters: a write to a removed device fails before it can use up a one-time
    // failure.
    if (gone() || generator_->takeWriteFailure(report))
        return Failed;
    // Received under the bus lock, so an unplug cannot slip in between check and delivery.
    generator_->receive(report);
    core.wake.notify_all();
    return static_cast<int>(protocol::ReportSize);
}

int SimulatedConnection::readTimeout(std::uint8_t *data, std::size_t length, int timeoutMs) {
    const std::shared_ptr<BusCore> core = core_.lock();
    if (!core || !data || length == 0)
        return Failed;
    std::unique_lock lock(core->mutex);
    std::optional<protocol::StatusReport> answer;
    // The predicate does the work: it takes the answer out of the queue. It is tested at least
    // once even with a zero time-out, which makes that a poll.
    const auto done = [&] {
        if (!core->isPlugged(entryId_))
            return true;
        if (generator_)
            answer = generator_->takeAnswer();
        return answer.has_value();
    };
    // A negative time-out waits without limit, as hid_read_timeout does.
    if (timeoutMs < 0)
        core->wake.wait(lock, done);
    else
        core->wake.wait_for(lock, std::chrono::milliseconds(timeoutMs), done);
    if (answer) {
        // A short buffer gets the start of the report; the rest is lost, since the answer has
        // already left the queue.
        const std::size_t copied = std::min(length, answer->size());
        std::copy_n(answer->begin(), copied, data);
        return static_cast<int>(copied);
    }
    return core->isPlugged(entryId_) ? TimedOut : Failed;
}

} // namespace dds::sim
