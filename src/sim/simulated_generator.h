// SPDX-License-Identifier: MIT
#pragma once

#include "protocol/report.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace dds::sim {

// One report as the generator received it.
struct WireEntry {
    std::chrono::steady_clock::time_point at;
    protocol::OutputReport report;
};

// What the generator holds.
struct GeneratorState {
    std::uint64_t frequencyMillihertz = 100'000'000'000;
    std::uint16_t powerMicrowatts = 10'000;
    bool externalClock = false;
    bool frontPanel = false;
    std::uint8_t pllMultiplier = 5;   // 0 = disabled
    std::uint8_t chargePumpIndex = 3; // 0..3
    std::uint8_t sampleClockIndex = 0;
    bool correctionOn = true;
    std::array<std::uint16_t, protocol::CorrectionPointCount> correction{};
    std::array<std::uint64_t, protocol::PresetCount> presetFrequency{};
    std::array<std::uint16_t, protocol::PresetCount> presetPower{};
    bool ackBit = false;
    bool powerSupply = true;

    friend bool operator==(const GeneratorState &, const GeneratorState &) = default;
};

// The device side of the protocol. Thread-safe: reports arrive on the writer thread,
// answers are taken on the reader thread, tests look from the main thread.
class SimulatedGenerator {
public:
    static constexpr std::size_t MaxQueuedAnswers = 64;

    explicit SimulatedGenerator(std::wstring serial = L"SIM-0001", std::uint16_t version = 0x0100);

    const std::wstring &serialNumber() const { return serial_; }
    std::uint16_t versionNumber() const { return version_; }

    // One output report from the host: logged, applied, and answered (status request) by
    // queueing one status report unless answers are withheld. Like a hidraw buffer, the
    // queue holds at most MaxQueuedAnswers; answers beyond that are lost.
    void receive(const protocol::OutputReport &report);
    // Oldest queued answer, if any.
    std::optional<protocol::StatusReport> takeAnswer();
    protocol::StatusReport statusReport() const;

    GeneratorState state() const;
    std::vector<WireEntry> wireLog() const;
    void clearWireLog();

    // Test controls.
    void setPowerSupply(bool attached);
    void setWriteDelay(std::chrono::microseconds delay); // each write takes this long
    std::chrono::microseconds writeDelay() const;
    void setWritesFail(bool fail); // writes report failure and reach nothing
    bool writesFail() const;
    // The next write of exactly this report fails and reaches nothing, as one held past the
    // host's time-out does; the writes around it go through.
    void failNextWriteOf(const protocol::OutputReport &report);
    // Whether the write of this report fails (and takes a failNextWriteOf with it).
    bool takeWriteFailure(const protocol::OutputReport &report);
    void setWithholdAnswers(bool withhold);

    // Opens and closes of this generator by the host (check-outs and check-ins).
    int openCount() const;
    int closeCount() const;
    void noteOpened();
    void noteClosed();

private:
    mutable std::mutex mutex_;
    std::wstring serial_;
    std::uint16_t version_;
    GeneratorState state_;
    std::vector<WireEntry> wireLog_;
    std::deque<protocol::StatusReport> answers_;
    std::chrono::microseconds writeDelay_{0};
    bool writesFail_ = false;
    std::vector<protocol::OutputReport> failOnce_;
    bool withholdAnswers_ = false;
    int opens_ = 0;
    int closes_ = 0;
};

} // namespace dds::sim
