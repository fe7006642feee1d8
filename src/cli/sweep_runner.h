// SPDX-License-Identifier: MIT
#pragma once

#include "control/sweep_page.h"

#include <QObject>
#include <QTimer>

#include <cstdint>

namespace dds::cli {

class GeneratorSession;

// A running sweep on a session, driven as the window drives it: the start point at once,
// then one point per interval by the Sweep page's rule (its wrap and exclusive stop), each
// sent as a sweep point, which a newer one replaces while it waits for a slow device.
class SweepRunner : public QObject {
    Q_OBJECT
public:
    explicit SweepRunner(GeneratorSession &session, QObject *parent = nullptr);

    // Starts from fields the page accepts (see parseSweep), or starts over at the start
    // frequency while running; as in the window, a restart keeps the rhythm when the
    // interval is the same. False, with nothing sent, when the page refuses to start.
    bool start(const control::SweepInputs &accepted);
    // No point goes out after this: the timer stops and a point still waiting is dropped.
    void stop();
    // No further point; the points sent so far are still written.
    void finish();
    bool isRunning() const { return timer_.isActive(); }
    // Points sent since the last start, the start point included.
    std::int64_t pointsSent() const { return sent_; }
    double currentFrequency() const { return current_; } // MHz

Q_SIGNALS:
    void pointSent(std::int64_t count);

private:
    void tick();
    void send(const control::SweepPoint &point);

    GeneratorSession &session_;
    QTimer timer_;
    control::SweepInputs inputs_;
    double current_ = 0;
    std::int64_t sent_ = 0;
};

} // namespace dds::cli
