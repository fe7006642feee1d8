// SPDX-License-Identifier: MIT
// The window's share of several generators: --serial picks one, and the generator it holds
// is locked against other programs (dds-ctl) as theirs is against it.

#include "device/generator_lock.h"
#include "support/window_controls.h"
#include "support/window_fixture.h"

#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using dds::test::widget;

using namespace dds;
using device::GeneratorLock;

namespace {

constexpr int WaitMs = 5000;

QString connectionLine(const TForm1 &form) {
    return widget<QLabel>(form, "Label_device_conn_check")->text();
}

QString connectionTip(const TForm1 &form) {
    return widget<QLabel>(form, "Label_device_conn_check")->toolTip();
}

class WindowGeneratorTest : public QObject {
    Q_OBJECT

private slots:
    // Locks go to a runtime directory of this test's own.
    void initTestCase() {
        QVERIFY(runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    }

    void init() {
        fixture = std::make_unique<test::WindowFixture>(test::WindowSetup{false, false});
    }
    void cleanup() { fixture.reset(); }

    void serialPicksTheGenerator() {
        const auto first = plug(L"GEN-A");
        const auto second = plug(L"GEN-B");
        fixture->setup.serial = "GEN-B";
        TForm1 &form = fixture->createForm();
        QVERIFY(fixture->waitConnected());
        QCOMPARE(second->openCount(), 1);
        QCOMPARE(first->openCount(), 0);
        QVERIFY2(connectionTip(form).endsWith("SN=GEN-B)"), qPrintable(connectionTip(form)));
    }

    void serialNotAttached() {
        const auto only = plug(L"GEN-A");
        fixture->setup.serial = "GEN-C";
        TForm1 &form = fixture->createForm();
        QVERIFY(fixture->waitForDeviceChanges(1));
        QCOMPARE(connectionLine(form), QString("Disconnected"));
        QCOMPARE(connectionTip(form), QString("No generator with serial GEN-C is attached."));
        QCOMPARE(only->openCount(), 0);
    }

    // Another program holds the generator: "Disconnected", and who holds it on the tooltip;
    // the window takes it once that program lets go.
    void heldByAnotherProgram() {
        const auto generator = plug(L"GEN-L1");
        GeneratorLock other;
        QCOMPARE(other.acquire(L"GEN-L1", "sim:1", "dds-ctl").outcome,
                 GeneratorLock::Outcome::Acquired);
        fixture->setup.lockAs = "dds-panel";
        TForm1 &form = fixture->createForm();
        QVERIFY(fixture->waitForDeviceChanges(1));
        QCOMPARE(connectionLine(form), QString("Disconnected"));
        QCOMPARE(connectionTip(form),
                 QString("Generator GEN-L1 is in use by dds-ctl (pid %1).").arg(getpid()));
        QCOMPARE(generator->openCount(), 0);

        other.release();
        QVERIFY(fixture->waitConnected());
        QCOMPARE(generator->openCount(), 1);
        GeneratorLock after;
        const GeneratorLock::Attempt busy = after.acquire(L"GEN-L1", "sim:1", "dds-ctl");
        QCOMPARE(busy.outcome, GeneratorLock::Outcome::Busy);
        QCOMPARE(busy.holder, "dds-panel (pid " + std::to_string(getpid()) + ")");
    }

    // The window keeps its lock while another device comes and goes (it checks the
    // generator in and out again), and lets go when the generator leaves.
    void lockFollowsTheGenerator() {
        const auto generator = plug(L"GEN-L2");
        fixture->setup.lockAs = "dds-panel";
        TForm1 &form = fixture->createForm();
        QVERIFY(fixture->waitConnected());

        fixture->bus->plugDevice(0x046D, 0xC52B, L"Mouse");
        QVERIFY(fixture->waitForDeviceChanges(2));
        QCOMPARE(connectionLine(form), QString("Connected"));
        QCOMPARE(GeneratorLock().acquire(L"GEN-L2", "sim:1", "dds-ctl").outcome,
                 GeneratorLock::Outcome::Busy);

        fixture->bus->unplugGenerator(generator);
        QVERIFY(fixture->waitForConnectionText("Disconnected"));
        QCOMPARE(GeneratorLock().acquire(L"GEN-L2", "sim:1", "dds-ctl").outcome,
                 GeneratorLock::Outcome::Acquired);
    }

    // Without a lock program (as in the other window tests) nothing is locked.
    void noLockUnlessAsked() {
        plug(L"GEN-L3");
        fixture->createForm();
        QVERIFY(fixture->waitConnected());
        QCOMPARE(GeneratorLock().acquire(L"GEN-L3", "sim:1", "dds-ctl").outcome,
                 GeneratorLock::Outcome::Acquired);
    }

private:
    std::shared_ptr<sim::SimulatedGenerator> plug(const std::wstring &serial) {
        return fixture->bus->plugGenerator(std::make_shared<sim::SimulatedGenerator>(serial));
    }

    QTemporaryDir runtime;
    std::unique_ptr<test::WindowFixture> fixture;
};

} // namespace

QTEST_MAIN(WindowGeneratorTest)
#include "tst_window_generator.moc"
