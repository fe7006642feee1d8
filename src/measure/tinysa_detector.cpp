// SPDX-License-Identifier: MIT
#include "measure/tinysa_detector.h"

#include "measure/answer_text.h"
#include "measure/fd_wait.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace dds::measure {

namespace {

// findPrompt accepts this only at the start of a line, and exchange removes its whole length,
// trailing space included, so no part of it is left in the buffer.
constexpr std::string_view Prompt = "ch> ";
// Closes the echo that exchange looks for. As it ends in "\n", a prompt directly behind the echo
// starts a line, which is how a command without output is recognised.
constexpr std::string_view ShellNewline = "\r\n";
constexpr char CommandEnd = '\r';
constexpr int MinPoints = 3;
// The original tinySA's sweep holds 290 points (the Ultra's more).
constexpr int MaxPoints = 290;
constexpr std::size_t ReadChunk = 4096;

// Runs one command at a time: write sends it, fill collects bytes in buffer_, and exchange cuts
// out the lines between echo and prompt. tune only stores the frequency that the next read puts
// into its scan. A failed write or fill leaves the stream at an unknown place, so the reason goes
// into broken_ and later exchanges refuse at once. An answer that merely makes no sense leaves
// broken_ empty, since its prompt was already consumed and the next command can follow.
class TinySaDetector : public Detector {
public:
    TinySaDetector(std::string url, UniqueFd port, const DetectorOptions &options)
        : url_(std::move(url)), port_(std::move(port)), options_(options) {}

    // Makes a single attempt and ignores the result, as a destructor has nobody to report to. It
    // also runs when connect refused over an unexpected answer, because that leaves broken_ empty.
    ~TinySaDetector() override {
        if (broken_.empty()) {
            const std::string resume = "resume\r";
            [[maybe_unused]] const auto written =
                ::write(port_.get(), resume.data(), resume.size());
        }
    }

    Outcome<> connect() {
        // Has to come first: it shows that a shell answers and drops old input before the first
        // real command.
        if (auto synced = sync(); !synced)
            return synced;
        Result<std::vector<std::string>> version = exchange("version");
        if (!version)
            return Refused{version.error()};
        if (!version->empty())
            identity_ = version->front();
        Result<std::vector<std::string>> unit = exchange("trace dBm");
        if (!unit)
            return Refused{unit.error()};
        // Success prints nothing, so a single line of output counts as a refusal.
        if (!unit->empty())
            return Refused{fail("trace dBm", "the tinySA answered " + quoteAnswer(unit->front()))};
        return Done{};
    }

    std::string name() const override {
        return identity_.empty() ? url_ : url_ + " (" + identity_ + ")";
    }

    Outcome<> tune(double hertz) override {
        // The negated comparison also refuses NaN, which a plain "hertz < 0" would let through.
        if (!(hertz >= 0) || !std::isfinite(hertz))
            return Refused{url_ + ": no frequency " + std::to_string(hertz)};
        hertz_ = hertz;
        return Done{};
    }

    Result<double> read() override {
        // The clamped number is both requested and checked below: an option of 1000 asks for 290
        // points and expects 290 levels.
        const int points = std::clamp(options_.tinySaPoints, MinPoints, MaxPoints);
        const double half = std::max(options_.tinySaSpanHz, 0.0) / 2;
        // The lower edge stops at zero while the upper one stays: 1000 Hz with a span of 3000 has
        // a half of 1500 and scans 0 to 2500.
        const long long low = std::llround(std::max(hertz_ - half, 0.0));
        const long long high = std::llround(hertz_ + half);
        const std::string command = "scan " + std::to_string(low) + " " + std::to_string(high) +
                                    " " + std::to_string(points) + " 2";
        Result<std::vector<std::string>> lines = exchange(command);
        if (!lines)
            return Refused{lines.error()};
        // The count check below demands at least three levels, so an empty answer never returns
        // this start value.
        double strongest = -INFINITY;
        for (const std::string &line : *lines) {
            // Without a space, find gives npos and the whole line is taken; "-80.5 0.0" gives
            // "-80.5".
            const std::string first = line.substr(0, line.find(' '));
            Result<double> level = parseLevel(first);
            if (!level)
                return Refused{fail(command, describe(line))};
            strongest = std::max(strongest, *level);
        }
        // Checked after the loop, so a refusal by the shell is reported in its own words and not
        // as a wrong number of levels.
        if (static_cast<int>(lines->size()) != points)
            return Refused{fail(command, std::to_string(lines->size()) + " levels for " +
                                             std::to_string(points) + " points")};
        return strongest;
    }

    void cancel() override { canceller_.cancel(); }

private:
    std::string fail(std::string_view command, std::string_view what) const {
        return url_ + ": '" + std::string(command) + "': " + std::string(what);
    }

    // Text the shell prints when it refuses ("scan?", "usage: ...", "frequency range is
    // invalid") is the instrument's error; anything unprintable is garbage.
    static std::string describe(std::string_view line) {
        // The casts make bytes from 0x80 up compare as large numbers, whether char is signed or
        // not, so they fail the upper bound.
        const bool printable = std::all_of(line.begin(), line.end(), [](char c) {
            return static_cast<unsigned char>(c) >= ' ' && static_cast<unsigned char>(c) < 0x7f;
        });
        return (printable ? "the tinySA answered " : "garbage answer ") + quoteAnswer(line);
    }

    Outcome<> usable() const {
        if (broken_.empty())
            return Done{};
        return Refused{url_ + ": not used after the earlier failure (" + broken_ + ")"};
    }

    // Errors from here and from fill lack the URL and the command; the callers add those and
    // record the bare text in broken_.
    Outcome<> write(std::string_view command, Deadline deadline) {
        std::string text(command);
        text.push_back(CommandEnd);
        std::size_t sent = 0;
        while (sent < text.size()) {
            if (auto waited = wait(POLLOUT, deadline); !waited)
                return waited;
            // The port is non-blocking and may take part of the text, so each write continues at
            // sent. A result of zero, EINTR or EAGAIN goes round to wait again.
            const ssize_t n = ::write(port_.get(), text.data() + sent, text.size() - sent);
            if (n > 0)
                sent += static_cast<std::size_t>(n);
            else if (n < 0 && errno != EINTR && errno != EAGAIN)
                return Refused{closedOr("write", errno)};
        }
        return Done{};
    }

    // More bytes from the port into buffer_.
    Outcome<> fill(Deadline deadline) {
        if (auto waited = wait(POLLIN, deadline); !waited)
            return waited;
        char chunk[ReadChunk];
        const ssize_t n = ::read(port_.get(), chunk, sizeof chunk);
        if (n > 0) {
            buffer_.append(chunk, static_cast<std::size_t>(n));
            // Limits the memory taken by a device that keeps sending without ever finishing an
            // answer.
            if (buffer_.size() > MaxBuffered)
                return Refused{"more than " + std::to_string(MaxBuffered) +
                               " bytes without a prompt"};
            return Done{};
        }
        // Success without new bytes: the callers search the buffer again and come back here, still
        // under the same deadline.
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            return Done{};
        // The port was reported ready, so a read of zero bytes is taken as its end and passed on
        // as error 0.
        return Refused{closedOr("read", n < 0 ? errno : 0)};
    }

    static std::string closedOr(const char *what, int error) {
        if (error == 0 || error == EIO || error == ENODEV || error == ENXIO)
            return "port closed (unplugged?)";
        return std::string(what) + " failed: " + systemError(error);
    }

    Outcome<> wait(short events, Deadline deadline) {
        return waitReady(port_.get(), events, deadline, canceller_, options_.timeout);
    }

    // Where a prompt starts a line in buffer_ at or after from, or npos.
    std::size_t findPrompt(std::size_t from) const {
        // A "ch> " in the middle of a line is ordinary output; the search goes on one character
        // later.
        for (auto at = buffer_.find(Prompt, from); at != std::string::npos;
             at = buffer_.find(Prompt, at + 1))
            if (at == 0 || buffer_[at - 1] == '\n')
                return at;
        return std::string::npos;
    }

    // An empty line, answered with a prompt: the shell is there and ready.
    Outcome<> sync() {
        // One deadline covers the write and all reads after it, so a slow trickle of bytes does
        // not extend the wait.
        const Deadline deadline = Clock::now() + options_.timeout;
        if (auto sent = write("", deadline); !sent) {
            broken_ = sent.error();
            return Refused{fail("", sent.error())};
        }
        while (findPrompt(0) == std::string::npos) {
            if (auto more = fill(deadline); !more) {
                broken_ = more.error();
                return Refused{url_ + ": no tinySA prompt: " + more.error()};
            }
        }
        buffer_.clear();
        return Done{};
    }

    // The lines a command printed: what follows its echo, up to the prompt. Anything before
    // the echo (a prompt or greeting left over) is dropped.
    Result<std::vector<std::string>> exchange(const std::string &command) {
        if (auto ok = usable(); !ok)
            return Refused{ok.error()};
        const Deadline deadline = Clock::now() + options_.timeout;
        if (auto sent = write(command, deadline); !sent) {
            broken_ = sent.error();
            return Refused{fail(command, sent.error())};
        }
        const std::string echo = command + std::string(ShellNewline);
        std::size_t start = std::string::npos;
        std::size_t prompt = std::string::npos;
        for (;;) {
            if (start == std::string::npos) {
                // The echo may arrive in pieces, so the buffer is searched again after each fill.
                // Once found, start stays valid because nothing is erased before the prompt is
                // there.
                const auto at = buffer_.find(echo);
                if (at != std::string::npos)
                    start = at + echo.size();
            }
            if (start != std::string::npos) {
                // Searching from start keeps a prompt in front of the echo from ending this answer
                // too early.
                prompt = findPrompt(start);
                if (prompt != std::string::npos)
                    break;
            }
            if (auto more = fill(deadline); !more) {
                broken_ = more.error();
                std::string what = more.error();
                // What came instead of the answer, if anything: garbage, or a silent tinySA.
                const std::string extra = unexpected(start, echo);
                if (!extra.empty())
                    what += ", received " + quoteAnswer(extra);
                return Refused{fail(command, what)};
            }
        }
        const std::string output = buffer_.substr(start, prompt - start);
        // Bytes behind the prompt stay in the buffer; the next exchange skips them when it finds
        // its own echo.
        buffer_.erase(0, prompt + Prompt.size());
        std::vector<std::string> lines;
        std::size_t at = 0;
        while (at < output.size()) {
            auto end = output.find('\n', at);
            if (end == std::string::npos)
                end = output.size();
            std::string line = output.substr(at, end - at);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // Blank lines are dropped, so read counts only lines with text as points.
            if (!line.empty())
                lines.push_back(std::move(line));
            at = end + 1;
        }
        return lines;
    }

    // What arrived that is neither the command's output so far nor the start of its echo
    // (a port closed mid-echo is no garbage), nor a leftover prompt.
    std::string unexpected(std::size_t start, const std::string &echo) const {
        if (start != std::string::npos)
            return buffer_.substr(start);
        std::string_view rest = buffer_;
        // Drops all text through the last prompt: "ch> ch> sca" leaves "sca", which begins the
        // echo of a scan and so is not reported.
        for (auto at = rest.find(Prompt); at != std::string_view::npos; at = rest.find(Prompt))
            rest.remove_prefix(at + Prompt.size());
        if (std::string_view(echo).starts_with(rest))
            return {};
        return std::string(rest);
    }

    static constexpr std::size_t MaxBuffered = 256 * 1024;

    std::string url_;
    UniqueFd port_;
    DetectorOptions options_;
    Canceller canceller_;
    std::string identity_;
    std::string buffer_;
    std::string broken_;
    double hertz_ = 0;
};

Outcome<> makeRaw(int fd) {
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0)
        return Refused{"not a serial port: " + systemError(errno)};
    ::cfmakeraw(&settings);
    settings.c_cflag |= CLOCAL | CREAD;
    // With both at zero a read returns at once with whatever is there; the waiting is left to wait
    // and its deadline.
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    // USB CDC ignores the rate; set the tinySA's documented 115200 for a real UART.
    ::cfsetispeed(&settings, B115200);
    ::cfsetospeed(&settings, B115200);
    if (::tcsetattr(fd, TCSANOW, &settings) != 0)
        return Refused{"cannot set raw mode: " + systemError(errno)};
    ::tcflush(fd, TCIOFLUSH);
    return Done{};
}

} // namespace

Result<std::unique_ptr<Detector>> openTinySa(std::string url, const std::string &path,
                                             const DetectorOptions &options) {
    // O_NONBLOCK keeps the open from waiting for a carrier and later reads and writes from
    // stalling past their deadline. O_NOCTTY keeps the port from becoming the controlling
    // terminal.
    UniqueFd port(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!port)
        return Refused{url + ": cannot open " + path + ": " + systemError(errno)};
    if (auto raw = makeRaw(port.get()); !raw)
        return Refused{url + ": " + raw.error()};
    // url is moved away here, so later errors must not use it; those of connect already carry it.
    auto detector = std::make_unique<TinySaDetector>(std::move(url), std::move(port), options);
    if (auto connected = detector->connect(); !connected)
        return Refused{connected.error()};
    return std::unique_ptr<Detector>(std::move(detector));
}

} // namespace dds::measure
