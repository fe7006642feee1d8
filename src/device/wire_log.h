// SPDX-License-Identifier: MIT
#pragma once

#include "device/hid_backend.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace dds::device {

// What went over the wire, for the user to see exactly what the generator was sent and
// answered: one line per report, "<ms> > 00 20 00 DD 0E E9 02 5A 0C" for a report written
// and "<ms> < 00 00 E8 76 48 17 10 27 D3" for one read, ms counted from the log's opening.
// Lines starting "<ms> #" note opens, closes and failures. Each line is flushed at once, so
// the log is complete however the program ends. Thread-safe: writer and reader threads log.
class WireLog {
public:
    // Refused, with the reason, when the file cannot be written.
    static dds::Result<std::shared_ptr<WireLog>> open(const std::string &path);
    ~WireLog();
    WireLog(const WireLog &) = delete;
    WireLog &operator=(const WireLog &) = delete;

    void written(const std::uint8_t *data, std::size_t length);
    void read(const std::uint8_t *data, std::size_t length);
    void note(std::string_view text);
    // The file it writes, as given to open.
    const std::string &path() const { return path_; }

private:
    WireLog(std::FILE *file, std::string path);
    void line(std::string_view body);

    std::mutex mutex_;
    std::FILE *file_;
    std::string path_;
    std::chrono::steady_clock::time_point start_;
};

// A backend whose connections log every report through a WireLog; everything else is the
// wrapped backend's.
class WireLogBackend : public HidBackend {
public:
    WireLogBackend(std::unique_ptr<HidBackend> inner, std::shared_ptr<WireLog> log);

    std::vector<HidDeviceInfo> enumerate() override;
    dds::Result<std::unique_ptr<HidConnection>> open(const std::string &path) override;
    void watch(std::function<void()> changed) override;

private:
    std::unique_ptr<HidBackend> inner_;
    std::shared_ptr<WireLog> log_;
};

} // namespace dds::device
