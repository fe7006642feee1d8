// SPDX-License-Identifier: MIT
#pragma once

#include <QElapsedTimer>
#include <QObject>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

class QTimer;

namespace dds::cli {

// Where a running sweep is, as the progress line shows it.
struct SweepProgressState {
    std::int64_t point = 0;            // its place in the run, 1 for the first
    std::optional<std::int64_t> cycle; // points per run, when known
    double megahertz = 0;              // the point's frequency
    std::int64_t sent = 0;             // points sent since the start
    std::optional<std::int64_t> total; // what the sweep sends in all, when it ends by itself
    std::chrono::milliseconds elapsed{};
};

// The state once point `count` (1 for the first) at `megahertz` is sent. Its place in the run
// comes from the run's length when known; else a run starts again at `firstMegahertz`, as the
// page's sweep wraps to its start.
SweepProgressState afterPoint(SweepProgressState state, double megahertz, std::int64_t count,
                              double firstMegahertz);

// "point 3/20  12.5000000 MHz  sent 45/61  elapsed 0:01:23", '.' whatever the locale.
std::string progressLine(const SweepProgressState &state);

// The progress line on a terminal, rewritten in place: at the first point, then at most ten
// times a second while something changed (the elapsed time included).
class SweepProgress : public QObject {
    Q_OBJECT
public:
    SweepProgress(std::optional<std::int64_t> cycle, std::optional<std::int64_t> total,
                  QObject *parent = nullptr);

    // Point `count` (1 for the first) at `megahertz` is sent.
    void pointSent(double megahertz, qint64 count);
    // The last state, and the line ended so that the shell's prompt comes below it.
    void finish();
    // Ends the line now, so that a message on the terminal starts on a line of its own; no
    // more updates.
    void breakLine();

private:
    void show();

    SweepProgressState state_;
    double firstMegahertz_ = 0;
    QElapsedTimer clock_;
    QTimer *refresh_ = nullptr;
    std::string shown_;
    bool ended_ = false;
};

} // namespace dds::cli
