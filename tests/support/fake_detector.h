// SPDX-License-Identifier: MIT
#pragma once

#include "measure/detector.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace dds::test {

// The last output setting a generator received, as a detector on its cable sees it: its
// frequency and when it was written.
struct SeenOutput {
    std::int64_t millihertz = 0;
    std::chrono::steady_clock::time_point at{};
};

// A detector that answers at once: each reading is `level` of the frequency the generator
// last received (from `seen`, the wire log) and the reading's number from 0. It records, at
// each call, what the generator held then, so a test sees that every point was written
// before it was read. Readings can be made to fail, or to call back (a Ctrl-C mid-run).
class FakeDetector : public measure::Detector {
public:
    struct Read {
        std::optional<SeenOutput> seen; // at the reading
        double tunedHertz = 0;
        std::chrono::steady_clock::time_point at{};
    };
    // What the test looks at after the run, shared so that it outlives the detector.
    struct Record {
        std::mutex mutex;
        std::vector<double> tunes;
        std::vector<Read> reads;
    };

    using Seen = std::function<std::optional<SeenOutput>()>;
    using Level = std::function<double(std::int64_t millihertz, std::size_t reading)>;

    FakeDetector(Seen seen, Level level)
        : seen_(std::move(seen)), level_(std::move(level)), record_(std::make_shared<Record>()) {}

    std::shared_ptr<Record> record() const { return record_; }
    // Reading `number` (from 0) fails with `why`.
    void failAt(std::size_t number, std::string why) { failures_[number] = std::move(why); }
    // Reading `number` first runs `call` (on the reading thread).
    void callAt(std::size_t number, std::function<void()> call) {
        calls_[number] = std::move(call);
    }

    std::string name() const override { return "fake://detector"; }

    Outcome<> tune(double hertz) override {
        const std::lock_guard lock(record_->mutex);
        record_->tunes.push_back(hertz);
        tuned_ = hertz;
        return Done{};
    }

    Result<double> read() override {
        const std::size_t number = readings_++;
        if (const auto call = calls_.find(number); call != calls_.end())
            call->second();
        const std::optional<SeenOutput> seen = seen_();
        {
            const std::lock_guard lock(record_->mutex);
            record_->reads.push_back({seen, tuned_, std::chrono::steady_clock::now()});
        }
        if (const auto failure = failures_.find(number); failure != failures_.end())
            return Refused{failure->second};
        if (!seen)
            return Refused{std::string("nothing on the cable")};
        return level_(seen->millihertz, number);
    }

private:
    Seen seen_;
    Level level_;
    std::shared_ptr<Record> record_;
    std::map<std::size_t, std::string> failures_;
    std::map<std::size_t, std::function<void()>> calls_;
    std::size_t readings_ = 0;
    double tuned_ = 0;
};

} // namespace dds::test
