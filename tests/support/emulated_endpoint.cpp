// SPDX-License-Identifier: MIT
#include "support/emulated_endpoint.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace dds::test {

namespace {

// Carries bytes between a detector and an emulated instrument over a loopback socket or a
// pseudo-terminal. A start function opens the descriptors and then launches run(), which polls
// them and hands incoming bytes to received(); the subclass answers through write() on the same
// thread. stop() wakes the poll through a pipe, joins the thread and only then closes the
// descriptors. A closed descriptor is set to -1, which the other methods read as "not there", so
// closing twice does no harm.
void closeFd(int &fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Call it straight after the failed call, before anything else can change errno.
std::string errnoText(const char *what) {
    return std::string(what) + ": " + std::strerror(errno);
}

} // namespace

EmulatedEndpoint::EmulatedEndpoint() {
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0)
        wake_[0] = wake_[1] = -1;
}

EmulatedEndpoint::~EmulatedEndpoint() {
    // The thread polls the wake pipe, so it has to end before the pipe is closed.
    stop();
    closeFd(wake_[0]);
    closeFd(wake_[1]);
}

Outcome<> EmulatedEndpoint::startTcp(std::uint16_t port) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0)
        return Refused{errnoText("socket")};
    // Lets a fixed port be bound again while connections of an earlier run are still in TIME_WAIT.
    const int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(listener_, 4) != 0)
        return Refused{errnoText("bind")};
    // For port 0 the system picks the port, so the real number is read back for port().
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Set before the thread starts, since run() leaves at once when it finds the flag false.
    running_ = true;
    thread_ = std::thread([this] { run(); });
    return Done{};
}

Outcome<> EmulatedEndpoint::startPty() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
        return Refused{errnoText("posix_openpt")};
    char name[128];
    if (::ptsname_r(master_, name, sizeof name) != 0)
        return Refused{errnoText("ptsname")};
    ptyPath_ = name;
    // Held open so the master does not read as hung up before the detector opens its end.
    ownSlave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (ownSlave_ < 0)
        return Refused{errnoText("open pty")};
    // In a terminal's default mode the line discipline would echo answers back to the instrument
    // as if they were commands, and would translate line ends.
    termios settings{};
    ::tcgetattr(ownSlave_, &settings);
    ::cfmakeraw(&settings);
    ::tcsetattr(ownSlave_, TCSANOW, &settings);
    if (const std::string hello = greeting(); !hello.empty()) [[maybe_unused]]
        const auto n = ::write(master_, hello.data(), hello.size());
    running_ = true;
    thread_ = std::thread([this] { run(); });
    return Done{};
}

void EmulatedEndpoint::stop() {
    // The exchange lets one call alone wake and join the thread; a later stop() finds false and
    // has only closed descriptors to pass over.
    if (running_.exchange(false)) {
        const char byte = 1;
        // run() polls without a timeout, so clearing the flag is not enough to end it.
        [[maybe_unused]] const auto n = ::write(wake_[1], &byte, 1);
        thread_.join();
    }
    closeFd(client_);
    closeFd(listener_);
    closeFd(master_);
    closeFd(ownSlave_);
}

void EmulatedEndpoint::write(std::string_view bytes) {
    // A connected client comes first; on a pseudo-terminal there is no client and the master is
    // used.
    const int fd = client_ >= 0 ? client_ : master_;
    std::size_t sent = 0;
    while (fd >= 0 && sent < bytes.size()) {
        // MSG_NOSIGNAL turns a vanished client into an error instead of a SIGPIPE that would end
        // the process. A terminal's master is not a socket, so send fails with ENOTSOCK and plain
        // write takes over. Either may accept only part of the bytes, hence the loop.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == ENOTSOCK) {
            const ssize_t w = ::write(fd, bytes.data() + sent, bytes.size() - sent);
            if (w <= 0)
                return;
            sent += static_cast<std::size_t>(w);
            continue;
        }
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            return;
        }
        sent += static_cast<std::size_t>(n);
    }
}

// The listener stays open, so a TCP detector can connect again; a pseudo-terminal is gone for
// good.
void EmulatedEndpoint::hangUp() {
    closeFd(client_);
    closeFd(master_);
    closeFd(ownSlave_);
}

void EmulatedEndpoint::run() {
    char chunk[4096];
    while (running_) {
        // Built anew on each pass, because a client may have come, been replaced or been hung up
        // since the last one.
        pollfd fds[3];
        nfds_t count = 0;
        fds[count++] = {wake_[0], POLLIN, 0};
        const int data = client_ >= 0 ? client_ : master_;
        if (data >= 0)
            fds[count++] = {data, POLLIN, 0};
        // Placed after the data descriptor, so a client's waiting bytes are read before a new
        // connection replaces it.
        if (listener_ >= 0)
            fds[count++] = {listener_, POLLIN, 0};
        if (::poll(fds, count, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[0].revents & POLLIN)
            return;
        for (nfds_t i = 1; i < count; ++i) {
            if (fds[i].revents == 0)
                continue;
            if (fds[i].fd == listener_) {
                const int accepted = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                if (accepted >= 0) {
                    closeFd(client_);
                    client_ = accepted;
                }
                continue;
            }
            // A hang-up or an error also sets revents; read tells these apart from data by its
            // result.
            const ssize_t n = ::read(fds[i].fd, chunk, sizeof chunk);
            if (n > 0) {
                received(std::string_view(chunk, static_cast<std::size_t>(n)));
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                // The detector went away: a socket client closes; a terminal's master only
                // reads as hung up while nobody holds its slave, which ownSlave_ prevents.
                if (fds[i].fd == client_)
                    closeFd(client_);
                else
                    hangUp();
            }
        }
    }
}

} // namespace dds::test
