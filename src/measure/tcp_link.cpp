// SPDX-License-Identifier: MIT
#include "measure/line_link.h"

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace dds::measure {

// Carries lines to and from an instrument over a non-blocking TCP socket, and holds the
// line-cutting helpers for links. connectTcp resolves the host on a separate thread, tries the
// addresses in order under one deadline, and wraps the first socket that connects in a TcpLink.
// From then on send and receive try the socket and sleep only in waitReady, where the deadline and
// the link's canceller can end them. Received bytes gather in a buffer until takeLine finds a
// whole line.
LineLink::~LineLink() = default;

std::optional<std::string> takeLine(std::string &pending) {
    const auto end = pending.find('\n');
    if (end == std::string::npos)
        return std::nullopt;
    // With "-12.3\r\n+0" pending, the line returned is "-12.3" and "+0" stays for the next call. A
    // lone "\n" gives an empty line, which differs from nothing.
    std::string line = pending.substr(0, end);
    pending.erase(0, end + 1);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

Outcome<> answerFits(const std::string &pending) {
    // receive asks this only after takeLine found no line, and before reading more. The buffer can
    // therefore reach 65536 bytes plus one chunk of 4096 before it is refused.
    if (pending.size() > MaxAnswerBytes)
        return Refused{"answer longer than " + std::to_string(MaxAnswerBytes) +
                       " bytes without an end of line"};
    return Done{};
}

namespace {

constexpr std::size_t ReadChunk = 4096;

// Name resolution on a thread of its own, so a resolver that hangs costs at most the
// timeout: the thread finishes in its own time and frees what it holds.
struct Lookup {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    int status = 0;
    // Owned by this struct and freed with the last shared_ptr to it, so connectTcp has to hold its
    // Lookup for as long as it walks the list.
    addrinfo *addresses = nullptr;
    ~Lookup() {
        if (addresses)
            freeaddrinfo(addresses);
    }
};

Result<std::shared_ptr<Lookup>> resolve(const std::string &host, std::uint16_t port,
                                        Deadline deadline) {
    auto lookup = std::make_shared<Lookup>();
    // Everything is captured by value: after a timeout the caller has returned, and its host
    // string may be gone while this thread still runs.
    std::thread([lookup, host, service = std::to_string(port)] {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo *found = nullptr;
        // Called without the lock. The waiter must take the mutex again before it can return from
        // a timeout, so holding it here would make a slow resolver block the caller after all.
        const int status = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
        std::lock_guard lock(lookup->mutex);
        lookup->status = status;
        lookup->addresses = found;
        lookup->finished = true;
        lookup->done.notify_all();
    }).detach();
    std::unique_lock lock(lookup->mutex);
    // The predicate covers a lookup that finished before the wait began, whose notify nobody
    // heard, as well as spurious wake-ups.
    if (!lookup->done.wait_until(lock, deadline, [&] { return lookup->finished; }))
        return Refused{"no address for '" + host + "' in time"};
    if (lookup->status != 0)
        return Refused{"cannot find '" + host + "': " + gai_strerror(lookup->status)};
    return lookup;
}

class TcpLink : public LineLink {
public:
    TcpLink(UniqueFd socket, std::chrono::milliseconds timeout)
        : socket_(std::move(socket)), timeout_(timeout) {}

    Outcome<> send(std::string_view line, Deadline deadline) override {
        std::string message(line);
        message.push_back('\n');
        std::size_t sent = 0;
        while (sent < message.size()) {
            // MSG_NOSIGNAL makes a closed connection come back as EPIPE; without it the SIGPIPE
            // would by default end the whole process.
            const ssize_t n =
                ::send(socket_.get(), message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
            if (n >= 0) {
                // The kernel may take only part of the message, so the loop goes on from the first
                // byte not yet sent.
                sent += static_cast<std::size_t>(n);
                continue;
            }
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                if (errno == EPIPE || errno == ECONNRESET)
                    return Refused{std::string("connection closed by the instrument")};
                return Refused{"send failed: " + systemError(errno)};
            }
            // Reached only when the socket's send buffer is full; the deadline covers the whole
            // message, not each piece.
            if (auto waited = wait(POLLOUT, deadline); !waited)
                return Refused{waited.error()};
        }
        return Done{};
    }

    Result<std::string> receive(Deadline deadline) override {
        for (;;) {
            // The buffer comes first because one recv may have brought several lines. Waiting
            // first could time out with an answer already here.
            if (auto line = takeLine(buffer_))
                return *line;
            if (auto fits = answerFits(buffer_); !fits)
                return Refused{fits.error()};
            if (auto waited = wait(POLLIN, deadline); !waited)
                return Refused{waited.error()};
            char chunk[ReadChunk];
            const ssize_t n = ::recv(socket_.get(), chunk, sizeof chunk, 0);
            // Zero bytes means the other side closed the connection; a line begun but not ended is
            // not returned as an answer.
            if (n == 0)
                return Refused{std::string("connection closed by the instrument")};
            if (n < 0) {
                // A socket reported ready may still have nothing to read, so this goes back to the
                // wait, still under the same deadline.
                if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                    continue;
                if (errno == ECONNRESET)
                    return Refused{std::string("connection closed by the instrument")};
                return Refused{"receive failed: " + systemError(errno)};
            }
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

private:
    Outcome<> wait(short events, Deadline deadline) {
        return waitReady(socket_.get(), events, deadline, canceller_, timeout_);
    }

    UniqueFd socket_;
    std::chrono::milliseconds timeout_;
    // Bytes received but not yet returned; they outlive a call, so an answer that came in part
    // before a timeout is kept.
    std::string buffer_;
};

// One address, connected without blocking past the deadline.
Result<UniqueFd> connectOne(const addrinfo &address, Deadline deadline,
                            std::chrono::milliseconds timeout) {
    // Non-blocking from the start, so connect returns at once with EINPROGRESS and the deadline
    // applies in waitFor.
    UniqueFd socket(::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                             address.ai_protocol));
    if (!socket)
        return Refused{"socket: " + systemError(errno)};
    if (::connect(socket.get(), address.ai_addr, address.ai_addrlen) != 0) {
        if (errno != EINPROGRESS)
            return Refused{systemError(errno)};
        // waitFor needs a canceller, but no link exists yet for anyone to cancel. This one is not
        // fired, so the wait for a connection ends by result or deadline.
        const Canceller never;
        switch (waitFor(socket.get(), POLLOUT, deadline, never)) {
        case WaitResult::Ready:
            break;
        case WaitResult::TimedOut:
            return Refused{"connect " + timeoutText(timeout)};
        case WaitResult::Cancelled:
        case WaitResult::Failed:
            return Refused{"connect failed: " + systemError(errno)};
        }
        int error = 0;
        socklen_t length = sizeof error;
        // A refused connection also makes the socket ready, so POLLOUT alone does not mean
        // success; SO_ERROR holds the actual outcome.
        if (::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            error = errno;
        if (error != 0)
            return Refused{systemError(error)};
    }
    // Each point is a short query and a short answer: no waiting to fill segments.
    const int on = 1;
    ::setsockopt(socket.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return socket;
}

} // namespace

Result<std::unique_ptr<LineLink>> connectTcp(const std::string &host, std::uint16_t port,
                                             std::chrono::milliseconds timeout) {
    // One deadline for the lookup and all addresses: with 2000 ms and a lookup of 500 ms, 1500 ms
    // are left for every connection attempt together.
    const Deadline deadline = Clock::now() + timeout;
    Result<std::shared_ptr<Lookup>> lookup = resolve(host, port, deadline);
    if (!lookup)
        return Refused{lookup.error()};
    std::string why = "no address";
    for (const addrinfo *a = (*lookup)->addresses; a; a = a->ai_next) {
        Result<UniqueFd> socket = connectOne(*a, deadline, timeout);
        if (socket)
            return std::unique_ptr<LineLink>(
                std::make_unique<TcpLink>(std::move(*socket), timeout));
        // Only the latest reason is kept, so when all addresses fail the message speaks of the
        // last one tried.
        why = socket.error();
        // With no time left, a further address could only add another timeout and hide the reason
        // just stored.
        if (Clock::now() >= deadline)
            break;
    }
    return Refused{"cannot connect: " + why};
}

} // namespace dds::measure
