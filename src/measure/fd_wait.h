// SPDX-License-Identifier: MIT
#pragma once

#include "entry/result.h"

#include <chrono>
#include <string>

namespace dds::measure {

using Clock = std::chrono::steady_clock;
using Deadline = Clock::time_point;

// A file descriptor closed when it goes out of scope.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd();
    UniqueFd(UniqueFd &&other) noexcept;
    UniqueFd &operator=(UniqueFd &&other) noexcept;
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    void reset(int fd = -1);

private:
    int fd_ = -1;
};

// Wakes every wait of one detector from another thread, so a Stop need not sit out a
// timeout. Once cancelled it stays cancelled.
class Canceller {
public:
    Canceller();
    void cancel();
    int fd() const { return pipe_[0].get(); }

private:
    UniqueFd pipe_[2];
};

enum class WaitResult { Ready, TimedOut, Cancelled, Failed };

// Waits until fd is ready for events (POLLIN or POLLOUT), the deadline passes or the
// canceller fires. A hang-up or an error on fd counts as ready: the read or write that
// follows tells what happened.
WaitResult waitFor(int fd, short events, Deadline deadline, const Canceller &canceller);

// waitFor in words: done when fd is ready, else "timeout after N ms" (N the detector's
// timeout), "cancelled", or why the wait failed.
Outcome<> waitReady(int fd, short events, Deadline deadline, const Canceller &canceller,
                    std::chrono::milliseconds timeout);

// "timeout after 2000 ms", for the error lines.
std::string timeoutText(std::chrono::milliseconds timeout);

// errno in words.
std::string systemError(int error);

} // namespace dds::measure
