// SPDX-License-Identifier: MIT
#pragma once

#include "support/detector_fault.h"
#include "support/emulated_cable.h"
#include "support/emulated_endpoint.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace dds::test {

// A tinySA's USB shell on a pseudo-terminal, as its firmware behaves: every character
// echoed, "\r" ends a command (echoed as "\r\n"), the output, then the prompt "ch> ".
// Understood: "version", "trace dBm", "pause", "resume" and "scan LOW HIGH POINTS MASK" (one
// line per point: with mask 1 the frequency, with mask 2 "LEVEL 0.000000"); anything else
// answers "NAME?". A scan point sees the cable's level through a Gaussian resolution filter
// as wide as the point spacing, so the strongest point is the one on the generator's
// frequency. Faults apply to scans: garbage lines, no output and no prompt, the terminal
// closed, or "frequency range is invalid" (the instrument's own refusal).
class EmulatedTinySa : public EmulatedEndpoint {
public:
    struct Options {
        EmulatedCable::Options cable;
        FaultPlan fault;
        std::string version = "tinySA4_v1.4-emulated";
    };
    explicit EmulatedTinySa(Options options);
    ~EmulatedTinySa() override;

    // tinysa:/dev/pts/N, once started with startPty().
    std::string url() const { return "tinysa:" + ptyPath(); }
    int readings() const { return readings_; }
    std::vector<std::string> received() const;

protected:
    void received(std::string_view bytes) override;
    std::string greeting() const override;

private:
    void command(const std::string &line);
    void scan(const std::vector<std::string> &words);

    FaultPlan fault_;
    std::string version_;
    EmulatedCable cable_;
    std::string line_;
    mutable std::mutex mutex_;
    std::vector<std::string> received_;
    std::atomic<int> readings_{0};
};

} // namespace dds::test
