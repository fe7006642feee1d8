// SPDX-License-Identifier: MIT
#pragma once

#include "entry/result.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace dds::test {

// Where an emulated instrument listens, on a thread of its own: a TCP port on the loopback
// address (one client at a time; a new one replaces the old) or a pseudo-terminal in raw
// mode (its slave path stands in for /dev/ttyACMN or /dev/usbtmcN). A subclass gets the
// bytes received on that thread and answers with write().
class EmulatedEndpoint {
public:
    EmulatedEndpoint();
    virtual ~EmulatedEndpoint();
    EmulatedEndpoint(const EmulatedEndpoint &) = delete;
    EmulatedEndpoint &operator=(const EmulatedEndpoint &) = delete;

    // On 127.0.0.1, port 0 for any free one.
    Outcome<> startTcp(std::uint16_t port = 0);
    Outcome<> startPty();
    // Ends the thread; called by the destructor too. A subclass calls it first in its own
    // destructor, so the thread never runs into a half-destroyed object.
    void stop();

    std::uint16_t port() const { return port_; }
    const std::string &ptyPath() const { return ptyPath_; }

protected:
    // Bytes from the detector, on the endpoint's thread.
    virtual void received(std::string_view bytes) = 0;
    // Answers the detector (from received()).
    void write(std::string_view bytes);
    // The cable pulled: the client's socket or the terminal's master closed.
    void hangUp();
    // Written to a pseudo-terminal's master when it opens, before any detector reads.
    virtual std::string greeting() const { return {}; }

private:
    void run();

    int wake_[2] = {-1, -1};
    int listener_ = -1;
    int client_ = -1;
    int master_ = -1;
    int ownSlave_ = -1;
    std::uint16_t port_ = 0;
    std::string ptyPath_;
    std::thread thread_;
    std::atomic<bool> running_{false};
};

} // namespace dds::test
