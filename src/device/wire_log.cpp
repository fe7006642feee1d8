// SPDX-License-Identifier: MIT
#include "device/wire_log.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

namespace dds::device {

namespace {

// Two digits per byte, high half first, with a space between bytes but none at the end: 0x00 0x5A
// gives "00 5A". The reserve of three characters per byte is one more than needed.
std::string hexBytes(const std::uint8_t *data, std::size_t length) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(length * 3);
    for (std::size_t i = 0; i < length; ++i) {
        if (i > 0)
            text.push_back(' ');
        text.push_back(Digits[data[i] >> 4]);
        text.push_back(Digits[data[i] & 0x0F]);
    }
    return text;
}

// Wraps one open connection and passes its results through unchanged. Sharing ownership of the log
// keeps the file open until the last connection has noted its close.
class LoggedConnection : public HidConnection {
public:
    LoggedConnection(std::unique_ptr<HidConnection> inner, std::shared_ptr<WireLog> log,
                     std::string path)
        : inner_(std::move(inner)), log_(std::move(log)), path_(std::move(path)) {
        log_->note("open " + path_);
    }
    ~LoggedConnection() override {
        // The wrapped connection is destroyed first, so the close line appears only after its
        // destructor has finished.
        inner_.reset();
        log_->note("close " + path_);
    }

    // Logged before it is written: the answer it brings may be read, and logged, before
    // the write returns.
    int write(const std::uint8_t *data, std::size_t length) override {
        log_->written(data, length);
        // A ">" line therefore records an attempt; a failed one is followed by a note, though
        // another thread's line may come between.
        const int result = inner_->write(data, length);
        if (result < 0)
            log_->note("write failed on " + path_);
        return result;
    }

    int readTimeout(std::uint8_t *data, std::size_t length, int timeoutMs) override {
        const int result = inner_->readTimeout(data, length, timeoutMs);
        // Only the bytes received are logged, not the whole buffer. A result of 0 leaves no line,
        // so idle polling does not fill the log.
        if (result > 0)
            log_->read(data, static_cast<std::size_t>(result));
        else if (result < 0 && !readFailed_.exchange(true))
            log_->note("read failed on " + path_);
        return result;
    }

private:
    std::unique_ptr<HidConnection> inner_;
    std::shared_ptr<WireLog> log_;
    std::string path_;
    // Set by the first failed read and never cleared: exchange returns the old value, so repeated
    // failures give one note per connection.
    std::atomic<bool> readFailed_{false};
};

} // namespace

dds::Result<std::shared_ptr<WireLog>> WireLog::open(const std::string &path) {
    // Mode "w" empties an existing file; "e" closes the descriptor on exec, so child programs do
    // not inherit it.
    std::FILE *file = std::fopen(path.c_str(), "we");
    if (!file)
        return dds::Refused{"cannot write the wire log " + path + ": " + std::strerror(errno)};
    // The constructor is private, which rules out std::make_shared here.
    return std::shared_ptr<WireLog>(new WireLog(file, path));
}

WireLog::WireLog(std::FILE *file, std::string path)
    : file_(file), path_(std::move(path)), start_(std::chrono::steady_clock::now()) {}

WireLog::~WireLog() {
    std::fclose(file_);
}

void WireLog::written(const std::uint8_t *data, std::size_t length) {
    line("> " + hexBytes(data, length));
}

void WireLog::read(const std::uint8_t *data, std::size_t length) {
    line("< " + hexBytes(data, length));
}

void WireLog::note(std::string_view text) {
    line("# " + std::string(text));
}

void WireLog::line(std::string_view body) {
    // Taken before the clock is read, so lines stay whole and their times never run backwards in
    // the file.
    std::lock_guard lock(mutex_);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start_)
                        .count();
    // The precision bounds the print because a string_view need not end in a null.
    std::fprintf(file_, "%lld %.*s\n", static_cast<long long>(ms), static_cast<int>(body.size()),
                 body.data());
    std::fflush(file_);
}

WireLogBackend::WireLogBackend(std::unique_ptr<HidBackend> inner, std::shared_ptr<WireLog> log)
    : inner_(std::move(inner)), log_(std::move(log)) {}

std::vector<HidDeviceInfo> WireLogBackend::enumerate() {
    return inner_->enumerate();
}

dds::Result<std::unique_ptr<HidConnection>> WireLogBackend::open(const std::string &path) {
    dds::Result<std::unique_ptr<HidConnection>> connection = inner_->open(path);
    if (!connection) {
        log_->note("cannot open " + path);
        return connection;
    }
    return std::unique_ptr<HidConnection>(
        std::make_unique<LoggedConnection>(std::move(*connection), log_, path));
}

void WireLogBackend::watch(std::function<void()> changed) {
    inner_->watch(std::move(changed));
}

} // namespace dds::device
