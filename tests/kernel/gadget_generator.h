// SPDX-License-Identifier: MIT
#pragma once

#include "sim/simulated_generator.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct usb_ctrlrequest;

namespace dds::kernel_test {

// One output report as the gadget took it from a SET_REPORT control transfer: the 8 bytes
// a USB device receives, no report number.
struct GadgetReport {
    std::chrono::steady_clock::time_point at;
    std::vector<std::uint8_t> bytes;
    std::uint8_t reportType = 0; // from SET_REPORT's wValue: 2 for an output report
    std::uint8_t reportId = 0;   // its low byte: 0, as the device numbers no reports
};

// The generator as a USB device on the kernel's gadget framework: a configfs gadget
// (16c0:05df, release 1.02, manufacturer, product and serial strings) with one HID
// interface served through FunctionFS and bound to dummy_hcd's device controller, so the
// host side of the same kernel sees it plugged in. Its interface has an interrupt IN
// endpoint and no interrupt OUT endpoint: output reports come as SET_REPORT control
// transfers, which this program answers on ep0 only once it has taken the report, as
// firmware does. The device side is the simulated generator's model.
class GadgetGenerator {
public:
    static constexpr std::uint16_t Release = 0x0102;
    static constexpr const char *Manufacturer = "DDS kernel test";
    static constexpr const char *Product = "DDS generator (gadget)";
    static constexpr const char *Controller = "dummy_udc.0";

    explicit GadgetGenerator(std::string serial);
    ~GadgetGenerator();
    GadgetGenerator(const GadgetGenerator &) = delete;
    GadgetGenerator &operator=(const GadgetGenerator &) = delete;

    // Builds the gadget and plugs it in; waits until the host has configured it.
    bool start(std::string *error);
    // Unplugs it (the controller lets go of the gadget: a USB disconnect for the host).
    bool unplug(std::string *error);
    // Plugs it in again and waits until the host has configured it.
    bool plug(std::string *error);
    bool configured() const { return enabled_; }

    // A firmware busy in a loop: every SET_REPORT that comes before now + duration is left
    // unanswered until then.
    void stallFor(std::chrono::milliseconds duration);
    // The same, from the moment the gadget takes its next status request: a program's
    // first command after its status question is the one held.
    void stallAfterNextStatusRequest(std::chrono::milliseconds duration);

    const std::string &serial() const { return serial_; }
    sim::SimulatedGenerator &model() { return model_; }
    // Every report taken, in the order taken.
    std::vector<GadgetReport> reports() const;
    // SET_REPORT transfers the host gave up on before the gadget took their data.
    int abandonedTransfers() const { return abandoned_; }

private:
    bool setUpConfigfs(std::string *error);
    bool openFunction(std::string *error);
    bool writeUdc(const std::string &name, std::string *error);
    bool waitConfigured(bool configured, std::string *error);
    void tearDown();
    void serveControl();
    void handleSetup(const std::uint8_t *request);
    void takeReport(const usb_ctrlrequest &request);
    void serveInterrupt();
    void queueAnswers();

    const std::string serial_;
    const std::string gadgetDir_;
    const std::string mountDir_;
    sim::SimulatedGenerator model_;
    const bool printReports_;

    int ep0_ = -1;
    int ep1_ = -1;
    int stopFd_ = -1;
    bool mounted_ = false;
    std::atomic<bool> enabled_{false};
    std::atomic<bool> stopping_{false};
    std::atomic<int> abandoned_{0};
    std::atomic<std::chrono::steady_clock::rep> stallUntil_{0};
    std::atomic<std::chrono::milliseconds::rep> stallAfterStatus_{0};

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<GadgetReport> reports_;
    std::deque<protocol::StatusReport> inputs_;
    // When the interrupt IN write under way began; zero when none is.
    std::atomic<std::chrono::steady_clock::rep> inputSince_{0};

    std::thread control_;
    std::thread interrupt_;
};

} // namespace dds::kernel_test
