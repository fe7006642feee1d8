// SPDX-License-Identifier: MIT
#pragma once

#include "protocol/report_codec.h"
#include "scpi/instrument.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace scpi_test {

// An instrument that records what it is asked to do, with a generator held that has
// reported its status. Written notices wait until the test calls writeAll(), unless
// writesAtOnce; each is told notWritten (then cleared) as the error for reports lost. A started
// plan with a number of runs is under way until finishSweep() or a stop: operations-complete
// notices wait for it.
class FakeInstrument : public dds::scpi::Instrument {
public:
    struct Submission {
        dds::scpi::Page page;
        std::vector<dds::protocol::OutputReport> reports;
    };

    std::optional<dds::scpi::GeneratorIdentity> held = dds::scpi::GeneratorIdentity{"SN-42"};
    // 100 MHz, 10 dBm, internal clock, software control, PLL at 125 uA, correction on.
    std::optional<dds::protocol::StatusReading> status =
        dds::protocol::decodeStatus({0x00, 0x00, 0xE8, 0x76, 0x48, 0x17, 0x10, 0x27, 0xD2});
    std::vector<Submission> submissions;
    std::vector<dds::control::SweepInputs> sweepStarts;
    std::vector<dds::control::SweepPlan> plans;
    int sweepStops = 0;
    bool running = false;
    bool runningHasEnd = false; // the sweep running is a plan with a number of runs
    bool refuseSweep = false;
    bool startAllowed = true; // as a generator's, kept from the last Manual Set
    bool writesAtOnce = true;
    std::optional<dds::scpi::Error> notWritten;
    std::vector<WritesDone> waiting;
    std::vector<WritesDone> waitingForSweep;
    // Just taken: the first status report may still come; settleStatus() ends the wait.
    bool pending = false;
    std::vector<std::function<void()>> waitingForStatus;

    std::optional<dds::scpi::GeneratorIdentity> heldGenerator() const override { return held; }
    std::optional<dds::protocol::StatusReading> lastStatus() const override { return status; }
    bool statusPending() const override { return pending; }
    void whenStatusSettled(std::function<void()> done) override {
        waitingForStatus.push_back(std::move(done));
    }
    void settleStatus() {
        pending = false;
        auto notices = std::move(waitingForStatus);
        waitingForStatus.clear();
        for (auto &notice : notices)
            notice();
    }
    void submit(const dds::control::PageResult &result) override {
        submissions.push_back({result.page, result.reports});
        if (result.sweepStartEnabled)
            startAllowed = *result.sweepStartEnabled;
        if (dds::scpi::setStopsSweep(result.page))
            endSweep();
    }
    bool sweepStartAllowed() const override { return startAllowed; }
    bool startSweep(const dds::control::SweepInputs &inputs) override {
        if (refuseSweep)
            return false;
        sweepStarts.push_back(inputs);
        running = true;
        runningHasEnd = false;
        operationsMayBeComplete();
        return true;
    }
    bool startPlan(const dds::control::SweepPlan &plan) override {
        if (refuseSweep)
            return false;
        plans.push_back(plan);
        running = true;
        runningHasEnd = plan.runs > 0;
        operationsMayBeComplete();
        return true;
    }
    void stopSweep() override {
        ++sweepStops;
        endSweep();
    }
    bool sweepRunning() const override { return running; }
    void whenWritten(WritesDone done) override {
        if (writesAtOnce)
            done(std::exchange(notWritten, std::nullopt));
        else
            waiting.push_back(std::move(done));
    }

    void whenOperationsComplete(WritesDone done) override {
        if (running && runningHasEnd)
            waitingForSweep.push_back(std::move(done));
        else
            whenWritten(std::move(done));
    }
    // A plan with a number of runs sent its last point.
    void finishSweep() { endSweep(); }

    void writeAll() {
        auto notices = std::move(waiting);
        waiting.clear();
        for (auto &notice : notices)
            notice(std::exchange(notWritten, std::nullopt));
    }

    void endSweep() {
        running = false;
        runningHasEnd = false;
        operationsMayBeComplete();
    }
    // A sweep that runs until stopped, in place of one with an end, is no operation under way.
    void operationsMayBeComplete() {
        if (running && runningHasEnd)
            return;
        auto notices = std::move(waitingForSweep);
        waitingForSweep.clear();
        for (auto &notice : notices)
            whenWritten(std::move(notice));
    }

    // Setups by name: what storeState was given, and what recallState gives (a name not
    // here is a missing file).
    std::map<std::string, dds::scpi::PageSettings> stored;
    std::map<std::string, dds::scpi::RecallResult> recallable;

    std::optional<dds::scpi::Error> storeState(const std::string &name,
                                               const dds::scpi::PageSettings &pages) override {
        stored[name] = pages;
        return std::nullopt;
    }
    dds::scpi::RecallResult recallState(const std::string &name) override {
        if (const auto found = recallable.find(name); found != recallable.end())
            return found->second;
        return {std::nullopt, {dds::scpi::error::FileNameNotFound, name + ".json"}};
    }

    // Every report submitted, in order.
    std::vector<dds::protocol::OutputReport> reports() const {
        std::vector<dds::protocol::OutputReport> all;
        for (const Submission &s : submissions)
            all.insert(all.end(), s.reports.begin(), s.reports.end());
        return all;
    }
};

} // namespace scpi_test
