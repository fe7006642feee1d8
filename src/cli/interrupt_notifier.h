// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

class QSocketNotifier;

namespace dds::cli {

// Ctrl-C (SIGINT) and SIGTERM as a Qt signal on the main thread. A signal handler may do
// next to nothing, so it only writes a byte into a pipe whose other end the event loop
// watches. A second Ctrl-C ends the program the default way, for when a clean stop hangs.
// One at a time per program.
class InterruptNotifier : public QObject {
    Q_OBJECT
public:
    explicit InterruptNotifier(QObject *parent = nullptr);
    ~InterruptNotifier() override; // the default handlers again

Q_SIGNALS:
    void interrupted();

private:
    void drain();

    int readFd_ = -1;
    QSocketNotifier *notifier_ = nullptr;
};

} // namespace dds::cli
