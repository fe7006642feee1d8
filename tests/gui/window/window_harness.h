#pragma once

#include "app/exception_display.h"
#include "app/tform1.h"
#include "device/hid_backend.h"
#include "protocol/report.h"
#include "sim/simulated_bus.h"

#include <QStringList>

#include <deque>
#include <memory>
#include <mutex>
#include <string>

// What the tests put between the window and the simulated bus: status reports to hand to
// the window as if the generator had sent them, and opens that fail.
struct LinkScript {
    std::mutex mutex;
    std::deque<dds::protocol::StatusReport> reports;
    std::string openError; // non-empty: every open fails with it

    void inject(const dds::protocol::StatusReport &report);
    void failOpens(std::string error);
};

// A backend over the bus that follows the script.
std::unique_ptr<dds::device::HidBackend>
makeScriptedBackend(std::unique_ptr<dds::device::HidBackend> inner,
                    std::shared_ptr<LinkScript> script);

// A TForm1 over a simulated bus. Its device-change and data events are counted, and what
// would go to the error box is recorded.
class WindowHarness {
public:
    WindowHarness();
    ~WindowHarness();
    WindowHarness(const WindowHarness &) = delete;
    WindowHarness &operator=(const WindowHarness &) = delete;

    TForm1 &createForm();
    void destroyForm();

    // Waits (a few seconds at most) until that many events have run since the form was built.
    [[nodiscard]] bool waitForDeviceChanges(int count);
    [[nodiscard]] bool waitForDataEvents(int count);
    // Hands one report to the window and waits until the window has handled it.
    [[nodiscard]] bool deliver(const dds::protocol::StatusReport &report);

    std::shared_ptr<dds::sim::SimulatedBus> bus = dds::sim::SimulatedBus::create();
    std::shared_ptr<LinkScript> script = std::make_shared<LinkScript>();
    std::unique_ptr<TForm1> form;
    int deviceChanges = 0;
    int dataEvents = 0;
    QStringList errors;

private:
    ExceptionSink previousSink_;
};
