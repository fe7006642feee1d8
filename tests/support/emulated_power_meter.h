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

// A SCPI power meter on the cable: "*IDN?", "*CLS", "SYST:ERR?" (a queue of entries,
// `+0,"No error"` when empty), "SENS:FREQ <hz>" (what it is tuned to), "MEAS:POW?",
// "READ?" and "FETC?" (the level at its input, whatever it is tuned to, as a broadband
// sensor sees it). A spectrum analyser's marker works too: "SENS:FREQ:CENT <hz>",
// "CALC:MARK1:MAX" and "CALC:MARK1:Y?" read the same level. An unknown header queues
// -113,"Undefined header". Over TCP (scpi://127.0.0.1:PORT) or a pseudo-terminal standing in
// for a USBTMC node (usbtmc:/dev/pts/N).
class EmulatedPowerMeter : public EmulatedEndpoint {
public:
    struct Options {
        EmulatedCable::Options cable;
        FaultPlan fault;
        std::string identity = "Emulated,PowerMeter,0,1.0";
    };
    explicit EmulatedPowerMeter(Options options);
    ~EmulatedPowerMeter() override;

    // The URL a detector opens, once started.
    std::string url() const;
    // Readings answered.
    int readings() const { return readings_; }
    // Every command line received, in order.
    std::vector<std::string> received() const;
    // What SENS:FREQ (or :CENT) last set, in Hz; 0 before.
    double tunedHertz() const { return tuned_; }

protected:
    void received(std::string_view bytes) override;

private:
    void command(const std::string &line);
    void answer(const std::string &text);
    bool faultNow() const;

    FaultPlan fault_;
    std::string identity_;
    EmulatedCable cable_;
    std::string pending_;
    std::vector<std::string> errors_;
    mutable std::mutex mutex_;
    std::vector<std::string> received_;
    std::atomic<int> readings_{0};
    std::atomic<double> tuned_{0};
    bool errorQueued_ = false;
};

} // namespace dds::test
