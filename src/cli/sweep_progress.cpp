// SPDX-License-Identifier: MIT
#include "cli/sweep_progress.h"

#include <QTimer>

#include <charconv>
#include <cstdio>

namespace dds::cli {

namespace {

constexpr std::chrono::milliseconds RefreshInterval{100};
// Carriage return, the line, then erase what a longer line before left.
constexpr const char *LineStart = "\r";
constexpr const char *EraseRest = "\x1b[K";

// Locale-independent decimal text for the frequency. The result is not null-terminated, so the
// string is built from the end pointer. A value that needs more than 64 characters gives "?"
// instead of a cut number.
std::string fixed(double value, int decimals) {
    char buffer[64];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return error == std::errc{} ? std::string(buffer, end) : std::string("?");
}

std::string counted(std::int64_t value, const std::optional<std::int64_t> &of) {
    return std::to_string(value) + (of ? "/" + std::to_string(*of) : std::string());
}

std::string twoDigits(long long value) {
    return (value < 10 ? "0" : "") + std::to_string(value);
}

// Whole seconds, rounded down: 83 999 ms is 83 s and gives "0:01:23". Hours are neither padded nor
// wrapped, so 25 hours reads "25:00:00".
std::string clockText(std::chrono::milliseconds elapsed) {
    const long long seconds = elapsed.count() / 1000;
    return std::to_string(seconds / 3600) + ":" + twoDigits(seconds / 60 % 60) + ":" +
           twoDigits(seconds % 60);
}

// The progress line carries no newline, so without the flush it could sit in stdout's buffer and
// appear late.
void write(const std::string &text) {
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

} // namespace

std::string progressLine(const SweepProgressState &state) {
    return "point " + counted(state.point, state.cycle) + "  " + fixed(state.megahertz, 7) +
           " MHz  sent " + counted(state.sent, state.total) + "  elapsed " +
           clockText(state.elapsed);
}

SweepProgressState afterPoint(SweepProgressState state, double megahertz, std::int64_t count,
                              double firstMegahertz) {
    // With a cycle of 20, count 20 is point 20 and count 21 is point 1 again. The check for a
    // positive cycle also keeps the modulo from dividing by zero. Without a cycle, the place grows
    // by the points sent since the last call, and only an exactly equal frequency counts as the
    // start of a new run.
    if (state.cycle && *state.cycle > 0)
        state.point = (count - 1) % *state.cycle + 1;
    else
        state.point = megahertz == firstMegahertz ? 1 : state.point + (count - state.sent);
    state.megahertz = megahertz;
    // Set only now, because the branch without a cycle needs the previous count for its
    // difference.
    state.sent = count;
    return state;
}

// Elapsed time counts from construction, not from the first point. The timer is only prepared
// here; pointSent starts it.
SweepProgress::SweepProgress(std::optional<std::int64_t> cycle, std::optional<std::int64_t> total,
                             QObject *parent)
    : QObject(parent), refresh_(new QTimer(this)) {
    state_.cycle = cycle;
    state_.total = total;
    clock_.start();
    refresh_->setInterval(RefreshInterval);
    connect(refresh_, &QTimer::timeout, this, &SweepProgress::show);
}

void SweepProgress::pointSent(double megahertz, qint64 count) {
    if (ended_)
        return;
    // Read before afterPoint overwrites the count. The first frequency becomes the mark by which a
    // later wrap is recognised.
    const bool first = state_.sent == 0;
    if (first)
        firstMegahertz_ = megahertz;
    state_ = afterPoint(state_, megahertz, count, firstMegahertz_);
    // Only the first point draws directly. Later ones just update the state and wait for the
    // timer, so a fast sweep does not flood the terminal.
    if (first) {
        show();
        refresh_->start();
    }
}

void SweepProgress::show() {
    if (ended_ || state_.sent == 0)
        return;
    // Refreshed on every tick, so the line changes once a second even when no point arrives.
    state_.elapsed = std::chrono::milliseconds(clock_.elapsed());
    const std::string line = progressLine(state_);
    if (line == shown_)
        return;
    shown_ = line;
    write(LineStart + line + EraseRest);
}

void SweepProgress::finish() {
    show();
    breakLine();
}

// Runs once: after it, pointSent, show and finish change nothing. The newline is written only if a
// progress line was drawn, so a sweep without points leaves no blank line.
void SweepProgress::breakLine() {
    if (ended_)
        return;
    ended_ = true;
    refresh_->stop();
    if (!shown_.empty())
        write("\n");
}

} // namespace dds::cli
