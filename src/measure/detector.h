// SPDX-License-Identifier: MIT
#pragma once

#include "entry/result.h"

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dds::measure {

// What a detector is told to do at each point. The SCPI commands are a power meter's by
// default; a spectrum analyser's marker works by changing them. "{hz}" stands for the point's
// frequency in Hz.
struct DetectorOptions {
    // The longest wait for one answer before the point fails.
    std::chrono::milliseconds timeout{2000};
    std::string tuneCommand = "SENS:FREQ {hz}";
    // Sent after tuning and before each read (for example "CALC:MARK1:MAX"); none when empty.
    std::string prepareCommand;
    std::string readCommand = "MEAS:POW?";
    // A tinySA reads the strongest of tinySaPoints levels across tinySaSpanHz centred on the
    // point (an odd count puts one exactly on it).
    double tinySaSpanHz = 100e3;
    int tinySaPoints = 11;
};

// Something that reads the level at a frequency: a power meter, a spectrum analyser's marker.
// Its calls block for at most the options' timeout, so they run off the UI thread.
class Detector {
public:
    virtual ~Detector();
    // Names it in errors and files: its URL and, where it says, its identity.
    virtual std::string name() const = 0;
    // The frequency it should look at, in Hz.
    virtual Outcome<> tune(double hertz) = 0;
    // One reading in dBm.
    virtual Result<double> read() = 0;
    // What the instrument's error queue holds, emptied; none for a detector without one.
    virtual Result<std::vector<std::string>> errors();
    // From another thread: the call under way and every later one fail at once ("cancelled"),
    // so a Stop need not sit out a timeout.
    virtual void cancel();
};

// scpi://HOST[:PORT], usbtmc:/dev/usbtmcN or tinysa:/dev/ttyACMN, connected and identified;
// refused with a line that says why.
Result<std::unique_ptr<Detector>> openDetector(std::string_view url,
                                               const DetectorOptions &options = {});

} // namespace dds::measure
