// SPDX-License-Identifier: MIT
// The window on a real display server (a Wayland compositor, or an X server): it maps, keeps
// its size, and what is typed and clicked through its native window reaches the generator as
// the exact reports. Run by on_display_test.sh, which starts the server and names the platform
// plugin the window must be on.

#include "support/control_cases.h"
#include "support/window_controls.h"
#include "support/window_fixture.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QWindow>

using dds::test::widget;

using namespace dds::test;
namespace cc = control_cases;

namespace {

// A loaded CI machine may take seconds to start the compositor's shell and map the window.
constexpr int ExposeWaitMs = 20000;
constexpr int StatusWaitMs = 10000;
constexpr QSize WindowSize{384, 478};

// Key by key through the native window, as the platform plugin hands on what the display
// server sends: the window routes each to its focused field.
void typeInto(QWindow *window, QLineEdit *field, const QString &text) {
    field->setFocus();
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

} // namespace

class WindowOnDisplayTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void showsAndAnswers();
};

void WindowOnDisplayTest::initTestCase() {
    const QString expected = qEnvironmentVariable("DDS_EXPECTED_PLATFORM");
    if (expected.isEmpty())
        QFAIL("DDS_EXPECTED_PLATFORM is not set: run this program through on_display_test.sh");
    QCOMPARE(QGuiApplication::platformName(), expected);
}

void WindowOnDisplayTest::showsAndAnswers() {
    WindowFixture f;
    TForm1 &form = *f.form;
    form.show();
    QVERIFY2(QTest::qWaitForWindowExposed(&form, ExposeWaitMs),
             "the display server never showed the window");
    QWindow *window = form.windowHandle();
    QVERIFY(window && window->handle());
    QCOMPARE(window->title(), QString("Direct Digital Synthesizer"));
    QCOMPARE(form.size(), WindowSize);
    QCOMPARE(window->size(), WindowSize);
    QVERIFY(f.waitConnected());

    auto *pages = widget<QTabWidget>(form, "PageControl1");
    pages->setCurrentWidget(widget(form, "Settings"));
    auto *frequency = widget<QLineEdit>(form, "Edit_man_freq");
    auto *power = widget<QLineEdit>(form, "Edit_man_power");
    typeInto(window, frequency, "12.5");
    typeInto(window, power, "5");
    QCOMPARE(frequency->text(), QString("12.5"));
    QCOMPARE(power->text(), QString("5"));

    auto *set = widget<QPushButton>(form, "Button_man_set");
    QTest::mouseClick(window, Qt::LeftButton, {}, set->mapTo(&form, set->rect().center()));
    const auto sent = f.takeCommands();
    QVERIFY(sent);
    QCOMPARE(hexStringList(*sent),
             hexStringList({hexReport(cc::SoftwareMode), hexReport(cc::InternalClock),
                            hexReport("00 20 00 DD 0E E9 02 5A 0C")}));

    // The status poll keeps answering on this display too.
    auto *shown = widget<QLabel>(form, "Label_info_freq");
    QVERIFY2(QTest::qWaitFor([&] { return shown->text() == "12.5000000 MHz"; }, StatusWaitMs),
             qPrintable("the Status page shows " + shown->text()));
}

QTEST_MAIN(WindowOnDisplayTest)
#include "tst_window_on_display.moc"
