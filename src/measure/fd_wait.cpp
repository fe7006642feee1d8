// SPDX-License-Identifier: MIT
#include "measure/fd_wait.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace dds::measure {

// Owns file descriptors and waits on them with a deadline and a way to be woken from another
// thread. A Canceller is a pipe: cancel writes a byte to one end, and waitFor polls the other end
// beside the descriptor it was asked about. Nothing here reads that byte, so the pipe stays
// readable and later waits on the same Canceller end at once too. waitReady turns the result into
// the text used in error lines.
UniqueFd::~UniqueFd() {
    reset();
}

UniqueFd::UniqueFd(UniqueFd &&other) noexcept : fd_(other.fd_) {
    other.fd_ = -1;
}

UniqueFd &UniqueFd::operator=(UniqueFd &&other) noexcept {
    // Without this test a self-move would close the descriptor and then forget it.
    if (this != &other) {
        reset(other.fd_);
        other.fd_ = -1;
    }
    return *this;
}

void UniqueFd::reset(int fd) {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = fd;
}

Canceller::Canceller() {
    int fds[2] = {-1, -1};
    // If no pipe can be made both ends stay -1, and waitFor then polls its own descriptor alone.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        pipe_[0].reset(fds[0]);
        pipe_[1].reset(fds[1]);
    }
}

void Canceller::cancel() {
    const char byte = 1;
    if (pipe_[1]) [[maybe_unused]]
        const auto written = ::write(pipe_[1].get(), &byte, 1);
}

WaitResult waitFor(int fd, short events, Deadline deadline, const Canceller &canceller) {
    for (;;) {
        // Worked out anew each round, so an interrupted poll does not extend the wait. Rounding up
        // turns 0.4 ms left into 1 ms; rounding down would give 0 and report a timeout too early.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd fds[2] = {{fd, events, 0}, {canceller.fd(), POLLIN, 0}};
        const nfds_t count = canceller.fd() >= 0 ? 2 : 1;
        const int ready = ::poll(fds, count, left > 0 ? static_cast<int>(left) : 0);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return WaitResult::Failed;
        }
        // Looked at before fd, so a cancel wins even when data is ready as well.
        if (count == 2 && (fds[1].revents & POLLIN))
            return WaitResult::Cancelled;
        if (fds[0].revents != 0)
            return WaitResult::Ready;
        // Tested only after a poll, so with the deadline already past, a descriptor that is ready
        // still counts as ready.
        if (left <= 0)
            return WaitResult::TimedOut;
    }
}

std::string timeoutText(std::chrono::milliseconds timeout) {
    return "timeout after " + std::to_string(timeout.count()) + " ms";
}

std::string systemError(int error) {
    return std::strerror(error);
}

Outcome<> waitReady(int fd, short events, Deadline deadline, const Canceller &canceller,
                    std::chrono::milliseconds timeout) {
    switch (waitFor(fd, events, deadline, canceller)) {
    case WaitResult::Ready:
        return Done{};
    case WaitResult::TimedOut:
        return Refused{timeoutText(timeout)};
    case WaitResult::Cancelled:
        return Refused{std::string("cancelled")};
    case WaitResult::Failed:
        break;
    }
    // errno is still the one poll set, since waitFor returns straight after the failure.
    return Refused{"wait failed: " + systemError(errno)};
}

} // namespace dds::measure
