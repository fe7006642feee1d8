// SPDX-License-Identifier: MIT
#include "cli/interrupt_notifier.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace dds::cli {

namespace {

// Turns SIGINT and SIGTERM into a Qt signal by way of a non-blocking pipe. The handler writes one
// byte, the socket notifier wakes the event loop, and drain() empties the pipe before it emits.
// The handler finds the pipe through the file-wide writeFd, so the constructor sets that before it
// installs the handlers, and the destructor restores the default actions before it clears writeFd
// and closes both ends.
constexpr std::array<int, 2> Interrupts{SIGINT, SIGTERM};
volatile std::sig_atomic_t writeFd = -1;

extern "C" void onInterrupt(int) {
    // write() may change errno, which the interrupted code may be about to read.
    const int savedErrno = errno;
    const char byte = 1;
    if (writeFd >= 0) {
        const ssize_t written = write(writeFd, &byte, 1);
        static_cast<void>(written); // a full pipe already says it
    }
    errno = savedErrno;
}

} // namespace

InterruptNotifier::InterruptNotifier(QObject *parent) : QObject(parent) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // Ctrl-C then ends the program the default way
    readFd_ = fds[0];
    writeFd = fds[1];
    notifier_ = new QSocketNotifier(readFd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { drain(); });

    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    // Once only: a second Ctrl-C takes the default action.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (const int number : Interrupts)
        sigaction(number, &action, nullptr);
}

InterruptNotifier::~InterruptNotifier() {
    if (readFd_ < 0)
        return;
    for (const int number : Interrupts)
        std::signal(number, SIG_DFL);
    const int fd = writeFd;
    writeFd = -1;
    close(fd);
    close(readFd_);
}

void InterruptNotifier::drain() {
    char buffer[16];
    // Several signals may have left several bytes; they give one emit. The read end is
    // non-blocking, so an empty pipe ends the loop instead of hanging the event loop.
    while (read(readFd_, buffer, sizeof buffer) > 0) {
    }
    Q_EMIT interrupted();
}

} // namespace dds::cli
