// SPDX-License-Identifier: MIT
// Exceptions never escape into the event loop: one thrown by a handler is shown in the error
// box and the window keeps working; the application object catches whatever slips past.

#include "app/panel_application.h"
#include "support/window_controls.h"
#include "support/window_fixture.h"

#include <QTest>
#include <QTimer>

#include <stdexcept>

using dds::test::widget;

namespace {

class ThrowingObject : public QObject {
public:
    bool event(QEvent *event) override {
        if (event->type() == QEvent::User)
            throw std::runtime_error("thrown while handling an event");
        return QObject::event(event);
    }
};

class WindowErrorsTest : public QObject {
    Q_OBJECT

private slots:
    void init() { harness = std::make_unique<dds::test::WindowFixture>(dds::test::EmptyBus); }
    void cleanup() { harness.reset(); }

    // A sweep time with a fraction passes its range check but is not a whole number.
    void handlerExceptionShownAndWindowGoesOn() {
        auto generator = harness->bus->plugGenerator();
        TForm1 &form = harness->createForm();
        QVERIFY(harness->waitForDeviceChanges(1));
        widget<QTabWidget>(form, "PageControl1")->setCurrentWidget(widget<QWidget>(form, "Sweep"));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        widget<QLineEdit>(form, "Edit_sweep_time")->setText("1000.5");
        QTest::mouseClick(widget<QPushButton>(form, "Button_sweep_start"), Qt::LeftButton);
        QCOMPARE(harness->errors.messages, QStringList{"'1000.5' is not a valid integer value"});
        QVERIFY(!form.Timer_sweep().isActive());

        // Still running: other events are handled as before.
        QTest::mouseClick(widget<QPushButton>(form, "Button_sweep_stop"), Qt::LeftButton);
        QVERIFY(widget<QLineEdit>(form, "Edit_sweep_time")->isEnabled());
        generator->clearWireLog();
        QTRY_VERIFY_WITH_TIMEOUT(!generator->wireLog().empty(), 5000);
        QCOMPARE(harness->errors.messages.size(), 1);
    }

    void guardedShowsWhatAndNothingForOtherValues() {
        guarded([] { throw std::invalid_argument("bad value"); })();
        guarded([] { throw 42; })();
        bool ran = false;
        guarded([&](int value) { ran = value == 7; })(7);
        QCOMPARE(harness->errors.messages, (QStringList{"bad value", ""}));
        QVERIFY(ran);
    }

    void applicationCatchesWhatSlipsPast() {
        ThrowingObject target;
        QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
        QTRY_COMPARE_WITH_TIMEOUT(harness->errors.messages.size(), 1, 5000);
        QCOMPARE(harness->errors.messages.first(), QString("thrown while handling an event"));
        // The loop goes on.
        bool later = false;
        QTimer::singleShot(0, this, [&] { later = true; });
        QTRY_VERIFY_WITH_TIMEOUT(later, 5000);
    }

private:
    std::unique_ptr<dds::test::WindowFixture> harness;
};

} // namespace

int main(int argc, char **argv) {
    PanelApplication app(argc, argv);
    WindowErrorsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_window_errors.moc"
