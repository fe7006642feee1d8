// SPDX-License-Identifier: MIT
#pragma once

#include "entry/result.h"
#include "measure/fd_wait.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace dds::measure {

// A line-at-a-time conversation with an instrument. Refusals are short phrases ("timeout
// after 2000 ms", "connection closed by the instrument"); the detector adds its URL and the
// command.
class LineLink {
public:
    virtual ~LineLink();
    // One message; the "\n" that ends it is added here.
    virtual Outcome<> send(std::string_view line, Deadline deadline) = 0;
    // The next answer, without its "\n" (or "\r\n").
    virtual Result<std::string> receive(Deadline deadline) = 0;
    // Wakes a send or receive waiting on another thread; it fails as cancelled.
    void cancel() { canceller_.cancel(); }

protected:
    Canceller canceller_;
};

// The longest answer taken; SCPI levels are a few dozen bytes.
inline constexpr std::size_t MaxAnswerBytes = 64 * 1024;

// The first whole line of what has come, taken out of pending without its "\n" (or "\r\n");
// nothing while no line has ended.
std::optional<std::string> takeLine(std::string &pending);
// Refused once more than MaxAnswerBytes have come without an end of line.
Outcome<> answerFits(const std::string &pending);

// Raw SCPI over TCP: host names and IPv4/IPv6 addresses through getaddrinfo, every address
// tried in turn within the one timeout.
Result<std::unique_ptr<LineLink>> connectTcp(const std::string &host, std::uint16_t port,
                                             std::chrono::milliseconds timeout);

// The kernel's USBTMC character device (/dev/usbtmcN): one write per message, one read
// per answer, the driver's own timeout set to ours (USBTMC_IOCTL_SET_TIMEOUT). A node that
// takes no such ioctl (a terminal or FIFO standing in for the device, or a kernel before
// 4.19) is read with poll and the same timeout, cutting the answer at "\n".
Result<std::unique_ptr<LineLink>> openUsbtmc(const std::string &path,
                                             std::chrono::milliseconds timeout);

} // namespace dds::measure
