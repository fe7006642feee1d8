// SPDX-License-Identifier: MIT
#pragma once

#include "app/tform1.h"
#include "protocol/report.h"
#include "sim/simulated_bus.h"
#include "sim/simulated_generator.h"
#include "support/error_recorder.h"
#include "support/link_script.h"
#include "support/wire_log.h"

#include <QString>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

class QLineEdit;

namespace dds::test {

struct WindowSetup {
    bool generator = true; // one generator plugged in before the window starts
    bool window = true;    // the window built at once; otherwise createForm() builds it
    // The sweep stepped by the test (Timer_sweepTimer) unless a test needs real rhythm.
    generator::SweepPacing sweepPacing = generator::SweepPacing::Caller;
    QString serial = {}; // the generator to hold; empty: the first one
    QString lockAs = {}; // the program named in the generator's lock; empty: no lock
};

// Nothing on the bus and no window yet: the test plugs in what it needs, then builds the
// window with createForm().
inline const WindowSetup EmptyBus{.generator = false, .window = false};

// The window over a simulated bus, through a LinkScript. What would go to the error box is
// recorded, and the window's device changes and the status reports it read are counted.
class WindowFixture {
public:
    explicit WindowFixture(WindowSetup setup = {});
    ~WindowFixture();
    WindowFixture(const WindowFixture &) = delete;
    WindowFixture &operator=(const WindowFixture &) = delete;

    TForm1 &createForm();
    void destroyForm();

    // Each waits a few seconds at most.
    [[nodiscard]] bool waitForConnectionText(const QString &text);
    [[nodiscard]] bool waitConnected() { return waitForConnectionText("Connected"); }
    // Until that many events have run since the form was built.
    [[nodiscard]] bool waitForDeviceChanges(int count);
    [[nodiscard]] bool waitForDataEvents(int count);
    // Hands one report to the window and waits until the window has handled it.
    [[nodiscard]] bool deliver(const protocol::StatusReport &report);

    // What `generator` received, status requests left out.
    Reports commands() const;
    std::vector<sim::WireEntry> commandEntries() const;
    // Until at least count commands have arrived (they are written asynchronously).
    [[nodiscard]] bool waitForCommands(std::size_t count) const;
    // Every command the generator received since the last take: a PLL Set is sent behind
    // them as a marker, and once it has arrived nothing sent before it can still be on its
    // way. The log starts afresh; the marker is not returned, nothing is when it does not
    // arrive. Needs the PLL page at its initial selection.
    std::optional<Reports> takeCommands();

    WindowSetup setup;
    ErrorRecorder errors;
    std::shared_ptr<sim::SimulatedBus> bus = sim::SimulatedBus::create();
    std::shared_ptr<LinkScript> script = std::make_shared<LinkScript>();
    std::shared_ptr<sim::SimulatedGenerator> generator;
    std::unique_ptr<TForm1> form;
    int deviceChanges = 0;
    int dataEvents = 0;
};

// The five sweep fields in the order the sweep enables them.
std::vector<QLineEdit *> sweepFields(TForm1 &form);
bool allEnabled(const std::vector<QLineEdit *> &fields);
bool noneEnabled(const std::vector<QLineEdit *> &fields);

} // namespace dds::test
