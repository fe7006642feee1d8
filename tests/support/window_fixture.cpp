// SPDX-License-Identifier: MIT
#include "support/window_fixture.h"
#include "support/window_controls.h"

#include <QLineEdit>
#include <QTest>

#include <algorithm>

using dds::test::widget;

namespace dds::test {

namespace {
// Builds the window on a simulated bus and gives tests ways to wait for what it does. Reports pass
// from the script to the window, whose generator signals raise the counters, while commands are
// read back from the simulated generator's wire log. The waits poll their condition with the event
// loop running, because the window's work arrives through that loop.
constexpr int WaitMs = 5000;
} // namespace

WindowFixture::WindowFixture(WindowSetup setup) : setup(setup) {
    // Plugged in before the window is built, so that the generator is already on the bus when the
    // window starts.
    if (setup.generator)
        generator = bus->plugGenerator();
    if (setup.window)
        createForm();
}

WindowFixture::~WindowFixture() {
    destroyForm();
}

TForm1 &WindowFixture::createForm() {
    generator::GeneratorSettings settings;
    settings.sweepPacing = setup.sweepPacing;
    settings.serial = setup.serial;
    settings.lockAs = setup.lockAs;
    form = std::make_unique<TForm1>(makeScriptedBackend(bus->makeBackend(), script),
                                    std::move(settings));
    // The counts belong to one window: building another starts them from 0, and the connections
    // below end with the form that is their context.
    deviceChanges = 0;
    dataEvents = 0;
    // Counted after the window's own handlers, which were connected first; the first
    // device change is still queued. The generator tells the end of every device change
    // (connectionChanged) and every status report a data event read.
    QObject::connect(&form->generator(), &generator::Generator::connectionChanged, form.get(),
                     [this] { ++deviceChanges; });
    QObject::connect(&form->generator(), &generator::Generator::statusReceived, form.get(),
                     [this] { ++dataEvents; });
    return *form;
}

void WindowFixture::destroyForm() {
    form.reset();
}

bool WindowFixture::waitForConnectionText(const QString &text) {
    return QTest::qWaitFor(
        [&] { return widget<QLabel>(*form, "Label_device_conn_check")->text() == text; }, WaitMs);
}

bool WindowFixture::waitForDeviceChanges(int count) {
    return QTest::qWaitFor([&] { return deviceChanges >= count; }, WaitMs);
}

bool WindowFixture::waitForDataEvents(int count) {
    return QTest::qWaitFor([&] { return dataEvents >= count; }, WaitMs);
}

bool WindowFixture::deliver(const protocol::StatusReport &report) {
    // Taken before the report is queued, so its event cannot be missed: with 3 events counted so
    // far, the wait is for the 4th.
    const int before = dataEvents;
    script->inject(report);
    return waitForDataEvents(before + 1);
}

Reports WindowFixture::commands() const {
    // The qualifier is needed because the member of the same name hides the free function.
    return test::commands(*generator);
}

std::vector<sim::WireEntry> WindowFixture::commandEntries() const {
    return test::commandEntries(*generator);
}

bool WindowFixture::waitForCommands(std::size_t count) const {
    return QTest::qWaitFor([&] { return commands().size() >= count; }, WaitMs);
}

std::optional<Reports> WindowFixture::takeCommands() {
    // The two reports that the PLL Set must produce, in this order; other selections on that page
    // would send different bytes and the marker would never match.
    const Reports marker = {hexReport("00 12 00 6B 00 00 00 00 00"),
                            hexReport("00 12 00 00 00 01 00 00 00")};
    const auto endsWithMarker = [&](const Reports &all) {
        // The size check comes first so that the comparison cannot start before the beginning of a
        // short log.
        return all.size() >= marker.size() &&
               std::equal(marker.begin(), marker.end(), all.end() - marker.size());
    };
    form->Button_PLL_setClick();
    Reports all;
    // The assignment keeps the very snapshot that passed the test, so the result is cut from the
    // same list. On a timeout the log is left as it was.
    if (!QTest::qWaitFor([&] { return endsWithMarker(all = commands()); }, WaitMs))
        return std::nullopt;
    generator->clearWireLog();
    // Removes the marker from the end: 5 logged commands give 3 to the caller.
    all.resize(all.size() - marker.size());
    return all;
}

std::vector<QLineEdit *> sweepFields(TForm1 &form) {
    return {widget<QLineEdit>(form, "Edit_sweep_time"), widget<QLineEdit>(form, "Edit_sweep_power"),
            widget<QLineEdit>(form, "Edit_sweep_start"), widget<QLineEdit>(form, "Edit_sweep_step"),
            widget<QLineEdit>(form, "Edit_sweep_stop")};
}

bool allEnabled(const std::vector<QLineEdit *> &fields) {
    return std::all_of(fields.begin(), fields.end(), [](QLineEdit *f) { return f->isEnabled(); });
}

// Not the opposite of allEnabled(): with some fields enabled and some not, both are false, and for
// an empty list both are true.
bool noneEnabled(const std::vector<QLineEdit *> &fields) {
    return std::none_of(fields.begin(), fields.end(), [](QLineEdit *f) { return f->isEnabled(); });
}

} // namespace dds::test
