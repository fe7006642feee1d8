// SPDX-License-Identifier: MIT
#include "measure/line_link.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <linux/usb/tmc.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace dds::measure {

namespace {

// The driver refuses a timeout below this.
constexpr std::uint32_t DriverMinimumTimeoutMs = 100;
constexpr std::size_t ReadChunk = 4096;

class UsbtmcLink : public LineLink {
public:
    UsbtmcLink(UniqueFd device, bool driverTimed, std::chrono::milliseconds timeout)
        : device_(std::move(device)), driverTimed_(driverTimed), timeout_(timeout) {}

    Outcome<> send(std::string_view line, Deadline deadline) override {
        std::string message(line);
        message.push_back('\n');
        // The driver sends one write as one message with its end flag set, so it is
        // written whole; a stand-in takes it in as many writes as it needs.
        std::size_t sent = 0;
        while (sent < message.size()) {
            if (!driverTimed_)
                if (auto waited = wait(POLLOUT, deadline); !waited)
                    return waited;
            const ssize_t n = ::write(device_.get(), message.data() + sent, message.size() - sent);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            return Refused{failure("write", n < 0 ? errno : EIO)};
        }
        return Done{};
    }

    Result<std::string> receive(Deadline deadline) override {
        for (;;) {
            if (auto line = takeLine(pending_))
                return *line;
            if (auto fits = answerFits(pending_); !fits)
                return Refused{fits.error()};
            if (!driverTimed_)
                if (auto waited = wait(POLLIN, deadline); !waited)
                    return Refused{waited.error()};
            char chunk[ReadChunk];
            const ssize_t n = ::read(device_.get(), chunk, sizeof chunk);
            if (n > 0) {
                pending_.append(chunk, static_cast<std::size_t>(n));
                // The driver hands over one whole message per read; one that ends without
                // "\n" ends here all the same.
                if (driverTimed_ && static_cast<std::size_t>(n) < sizeof chunk &&
                    pending_.back() != '\n')
                    pending_.push_back('\n');
                continue;
            }
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (n < 0 && errno == ETIMEDOUT)
                return Refused{timeoutText(timeout_)};
            return Refused{failure("read", n < 0 ? errno : 0)};
        }
    }

private:
    static std::string failure(const char *what, int error) {
        // An unplugged instrument: the node goes away under us.
        if (error == 0 || error == ENODEV || error == EIO || error == ESHUTDOWN)
            return "device closed (unplugged?)";
        return std::string(what) + " failed: " + systemError(error);
    }

    Outcome<> wait(short events, Deadline deadline) {
        return waitReady(device_.get(), events, deadline, canceller_, timeout_);
    }

    UniqueFd device_;
    bool driverTimed_;
    std::chrono::milliseconds timeout_;
    std::string pending_;
};

} // namespace

Result<std::unique_ptr<LineLink>> openUsbtmc(const std::string &path,
                                             std::chrono::milliseconds timeout) {
    // Opened without blocking, so a node that waits for a carrier does not hold us.
    UniqueFd device(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!device)
        return Refused{"cannot open " + path + ": " + systemError(errno)};
    std::uint32_t driverTimeout = static_cast<std::uint32_t>(timeout.count());
    if (driverTimeout < DriverMinimumTimeoutMs)
        driverTimeout = DriverMinimumTimeoutMs;
    const bool driverTimed = ::ioctl(device.get(), USBTMC_IOCTL_SET_TIMEOUT, &driverTimeout) == 0;
    if (driverTimed) {
        // The driver's reads block up to its timeout and return the whole answer.
        const int flags = ::fcntl(device.get(), F_GETFL);
        if (flags >= 0)
            ::fcntl(device.get(), F_SETFL, flags & ~O_NONBLOCK);
    }
    return std::unique_ptr<LineLink>(
        std::make_unique<UsbtmcLink>(std::move(device), driverTimed, timeout));
}

} // namespace dds::measure
