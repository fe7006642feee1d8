// SPDX-License-Identifier: MIT
// The status monitor: the poll on the wire and in time, and each status report decoded into
// the labels, with the acknowledge mark, a data event with no generator, a read that finds
// nothing, and a locale with a decimal comma.

#include "support/window_controls.h"
#include "support/window_fixture.h"

#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <clocale>
#include <cstring>

using dds::test::widget;

// Each test builds a fresh window over a simulated bus holding one generator, then pushes raw
// status reports or poll ticks through it and compares the label texts. Decoding tests go through
// connectQuietly(), which silences the generator and the poll timer, then read the labels back
// with shown() and asList(). Poll tests call the timer handler or let the timer run, and examine
// the simulator's wire log instead. The global LastAckBit outlives a window, so init() sets it
// before every test. The macro lets a status report travel through a test data column.
Q_DECLARE_METATYPE(dds::protocol::StatusReport)

using namespace dds;
using namespace std::chrono_literals;

namespace {

constexpr int WaitMs = 5000;

// The field order is the column order of the expected lists in decode_data(), and shown() and
// asList() repeat it. Changing one means changing all of them.
struct Shown {
    QString frequency, power, clockSource, control, pll, chargePump, correction, powerLine, ack;
};

// Fills the struct by position, so swapping two lookups would compile and put texts in the wrong
// fields.
Shown shown(const TForm1 &form) {
    return {widget<QLabel>(form, "Label_info_freq")->text(),
            widget<QLabel>(form, "Label_info_power")->text(),
            widget<QLabel>(form, "Label_info_clk_src")->text(),
            widget<QLabel>(form, "Label_info_control")->text(),
            widget<QLabel>(form, "Label_info_PLL")->text(),
            widget<QLabel>(form, "Label_info_char_pump")->text(),
            widget<QLabel>(form, "Label_info_power_corr")->text(),
            widget<QLabel>(form, "Label_device_power_check")->text(),
            widget<QLabel>(form, "Label_ack")->text()};
}

// A string list can be handed to QCOMPARE, which then names the first index that differs; Shown
// has no comparison of its own.
QStringList asList(const Shown &s) {
    return {s.frequency,  s.power,      s.clockSource, s.control, s.pll,
            s.chargePump, s.correction, s.powerLine,   s.ack};
}

// Keeps the log entries whose report is all zeros, which is what a poll looks like on the wire, so
// other writes do not count. Log order is kept, which the gap check in pollEveryHalfSecond()
// relies on.
std::vector<sim::WireEntry> statusRequests(const sim::SimulatedGenerator &generator) {
    std::vector<sim::WireEntry> requests;
    for (const sim::WireEntry &entry : generator.wireLog()) {
        if (entry.report == protocol::OutputReport{})
            requests.push_back(entry);
    }
    return requests;
}

class WindowStatusTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before every test function and every data row. The generator is plugged in
    // before any form exists, so createForm() starts with it already on the bus. With LastAckBit
    // at 1, a first report whose acknowledge bit is 0 counts as a change and shows OK.
    void init() {
        harness = std::make_unique<test::WindowFixture>(test::EmptyBus);
        generator = harness->bus->plugGenerator();
        LastAckBit = 1;
    }
    // Drops the fixture first, while the test still holds its share of the generator.
    void cleanup() {
        harness.reset();
        generator.reset();
    }

    // Bytes 1 to 5 are the frequency in millihertz and bytes 6 and 7 the power in microwatts, both
    // low byte first; byte 8 holds the flags. In the first row 0x174876E800 is 100,000,000,000
    // mHz, or 100 MHz, and 0x2710 is 10,000 uW, or 10 dBm. Flags D3 have bits 0, 1, 4, 6 and 7
    // set: external clock, supply present, PLL active, charge pump step 2, correction active. Bit
    // 2, the acknowledge bit, and bit 3, front panel control, are clear.
    void decode_data() {
        QTest::addColumn<protocol::StatusReport>("report");
        QTest::addColumn<QStringList>("expected");
        // frequency, power, clock source, control, PLL, charge pump, correction, power line,
        // acknowledge mark (after start, when the last bit was 1)
        QTest::newRow("100 MHz, 10 dBm, flags D3")
            << protocol::StatusReport{0x00, 0x00, 0xE8, 0x76, 0x48, 0x17, 0x10, 0x27, 0xD3}
            << QStringList{"100.0000000 MHz",         "10.00 dBm",  "External clock source",
                           "Software-controlled",     "PLL active", "Charge pump current: 125 uA",
                           "Power correction active", "",           "OK"};
        // Zero microwatts has no logarithm, so dashes stand in for the dBm figure. The mark is
        // still OK, because the acknowledge bit went from 1 to 0.
        QTest::newRow("all zero") << protocol::StatusReport{}
                                  << QStringList{"0.0000000 MHz",
                                                 "--- dBm",
                                                 "Internal 10 MHz clock source",
                                                 "Software-controlled",
                                                 "PLL inactive",
                                                 "Charge pump current: ---",
                                                 "Power correction inactive",
                                                 "Attach power source",
                                                 "OK"};
        // Flags 62 have both charge pump bits set, which would read 150 uA, but bit 4 is clear, so
        // the current shows as dashes. The power is 0x03E8, or 1000 uW, which is exactly 0 dBm and
        // must not be mistaken for no power.
        QTest::newRow("PLL off hides the charge pump")
            << protocol::StatusReport{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE8, 0x03, 0x62}
            << QStringList{"0.0000000 MHz",
                           "0.00 dBm",
                           "Internal 10 MHz clock source",
                           "Software-controlled",
                           "PLL inactive",
                           "Charge pump current: ---",
                           "Power correction inactive",
                           "",
                           "OK"};
        // The charge pump current is 75 uA plus 25 uA for each step in bits 5 and 6. Flags 1A hold
        // step 0, hence 75 uA; the rows with 30, D3 and 7E cover steps 1, 2 and 3.
        QTest::newRow("12.5 MHz, 3162 uW, front panel, 75 uA")
            << protocol::StatusReport{0x00, 0x00, 0xDD, 0x0E, 0xE9, 0x02, 0x5A, 0x0C, 0x1A}
            << QStringList{"12.5000000 MHz",
                           "5.00 dBm",
                           "Internal 10 MHz clock source",
                           "Front panel-controlled",
                           "PLL active",
                           "Charge pump current: 75 uA",
                           "Power correction inactive",
                           "",
                           "OK"};
        // The label has seven decimals of a megahertz, so the last 12 mHz of this frequency do not
        // appear. 3 uW is 0.003 mW, and ten times its decimal logarithm is -25.23.
        QTest::newRow("123.456789012 MHz, 3 uW, no power supply, 100 uA")
            << protocol::StatusReport{0x00, 0x14, 0x1A, 0x99, 0xBE, 0x1C, 0x03, 0x00, 0x30}
            << QStringList{"123.4567890 MHz",
                           "-25.23 dBm",
                           "Internal 10 MHz clock source",
                           "Software-controlled",
                           "PLL active",
                           "Charge pump current: 100 uA",
                           "Power correction inactive",
                           "Attach power source",
                           "OK"};
        // The acknowledge bit is 1, as it was at the start, so nothing has changed and the mark
        // stays blank.
        QTest::newRow("1 uW, acknowledge bit 1")
            << protocol::StatusReport{0x00, 0x00, 0xE8, 0x76, 0x48, 0x17, 0x01, 0x00, 0x96}
            << QStringList{"100.0000000 MHz",         "-30.00 dBm", "Internal 10 MHz clock source",
                           "Software-controlled",     "PLL active", "Charge pump current: 75 uA",
                           "Power correction active", "",           ""};
        // The largest value the two power bytes can hold; read as a signed number it would be -1.
        QTest::newRow("65535 uW, 150 uA")
            << protocol::StatusReport{0x00, 0x00, 0xE8, 0x76, 0x48, 0x17, 0xFF, 0xFF, 0x7E}
            << QStringList{
                   "100.0000000 MHz",           "18.16 dBm",  "Internal 10 MHz clock source",
                   "Front panel-controlled",    "PLL active", "Charge pump current: 150 uA",
                   "Power correction inactive", "",           ""};
        // Separates the dashes for zero power from the all-zero report: here the frequency, PLL
        // and charge pump are all live.
        QTest::newRow("0 uW with the generator running")
            << protocol::StatusReport{0x00, 0x00, 0xE8, 0x76, 0x48, 0x17, 0x00, 0x00, 0xF3}
            << QStringList{"100.0000000 MHz",         "--- dBm",    "External clock source",
                           "Software-controlled",     "PLL active", "Charge pump current: 150 uA",
                           "Power correction active", "",           "OK"};
    }

    void decode() {
        QFETCH(protocol::StatusReport, report);
        QFETCH(QStringList, expected);
        TForm1 &form = connectQuietly();
        QVERIFY(harness->deliver(report));
        QCOMPARE(asList(shown(form)), expected);
        // The texts written at run time are never clipped.
        for (QLabel *label :
             {widget<QLabel>(form, "Label_info_freq"), widget<QLabel>(form, "Label_info_power"),
              widget<QLabel>(form, "Label_info_clk_src"),
              widget<QLabel>(form, "Label_info_control"), widget<QLabel>(form, "Label_info_PLL"),
              widget<QLabel>(form, "Label_info_char_pump"),
              widget<QLabel>(form, "Label_info_power_corr"),
              widget<QLabel>(form, "Label_device_power_check"),
              widget<QLabel>(form, "Label_ack")}) {
            // A label cuts off text wider than itself, so its preferred width has to fit the width
            // it was given.
            QVERIFY2(label->sizeHint().width() <= label->width(), qPrintable(label->text()));
            // The geometry is in the parent's coordinates, so it is compared with the parent's own
            // rectangle. This catches a label that is wide enough but runs past the parent's edge.
            QVERIFY2(label->parentWidget()->rect().contains(label->geometry()),
                     qPrintable(label->text()));
        }
        QCOMPARE(widget<QLabel>(form, "Label_device_conn_check")->text(), QString("Connected"));
        QVERIFY(widget<QTabWidget>(form, "PageControl1")->isVisibleTo(&form));
    }

    // The mark shows a change of the bit, not its value. From the initial 1, the bits 1, 1, 0, 0,
    // 1 change at the third and fifth reports, and only those two give OK.
    void acknowledgeSequence() {
        TForm1 &form = connectQuietly();
        const int bits[] = {1, 1, 0, 0, 1};
        const QString marks[] = {"", "", "OK", "", "OK"};
        for (int i = 0; i < 5; ++i) {
            const auto flags = static_cast<std::uint8_t>(
                protocol::status_flag::PowerSupply | (bits[i] ? protocol::status_flag::Ack : 0));
            QVERIFY(harness->deliver({0, 0, 0xE8, 0x76, 0x48, 0x17, 0x10, 0x27, flags}));
            QCOMPARE(widget<QLabel>(form, "Label_ack")->text(), marks[i]);
        }
        // The last bit received is what the next report would be compared with.
        QCOMPARE(LastAckBit, 1);
    }

    // Reports are decoded one each, in the order they came.
    void burstDecodedInOrder() {
        TForm1 &form = connectQuietly();
        // The wait below compares against a running total, so events counted before the burst must
        // be included.
        const int base = harness->dataEvents;
        for (std::uint8_t megahertz = 1; megahertz <= 20; ++megahertz) {
            // The product needs 64 bits: 20 MHz is 20,000,000,000 mHz, beyond a 32-bit integer.
            // The loop below then spreads it over five bytes, low byte first; 1 MHz gives 00 CA 9A
            // 3B 00.
            const std::uint64_t millihertz = megahertz * 1'000'000'000ULL;
            protocol::StatusReport report{};
            for (int i = 0; i < 5; ++i)
                report[1 + i] = static_cast<std::uint8_t>(millihertz >> (8 * i));
            report[8] = protocol::status_flag::PowerSupply;
            harness->script->inject(report);
        }
        QVERIFY(harness->waitForDataEvents(base + 20));
        QCOMPARE(widget<QLabel>(form, "Label_info_freq")->text(), QString("20.0000000 MHz"));
        protocol::StatusReport rest{};
        std::uint32_t read = 0;
        // A failed read shows the queue is empty, so the 20 events used up all 20 reports and none
        // was left behind.
        QVERIFY(!form.HidDevice()->ReadFile(rest.data(), std::uint32_t{rest.size()}, read));
    }

    // A data event when nothing can be read changes nothing: there is nothing to decode.
    void emptyReadChangesNothing() {
        TForm1 &form = connectQuietly();
        QVERIFY(harness->deliver({0, 0, 0xE8, 0x76, 0x48, 0x17, 0x10, 0x27, 0xD3}));
        const Shown before = shown(form);
        // Raises the event with no report queued. The mark is OK at this point, so decoding the
        // previous report a second time would be noticed: its unchanged acknowledge bit would
        // blank the mark.
        form.HIDCtl().OnDeviceData();
        QCOMPARE(asList(shown(form)), asList(before));
        QCOMPARE(widget<QLabel>(form, "Label_device_conn_check")->text(), QString("Connected"));
    }

    // A data event that arrives once the generator has been given back writes only the
    // connection line and the power line.
    void dataEventWithoutGenerator() {
        TForm1 &form = connectQuietly();
        QVERIFY(harness->deliver({0, 0, 0xE8, 0x76, 0x48, 0x17, 0x10, 0x27, 0xD3}));
        // Both lines get texts that differ from the expected ones, so the checks below cannot pass
        // on what was already there.
        widget<QLabel>(form, "Label_device_conn_check")->setText("Connected");
        widget<QLabel>(form, "Label_device_power_check")->setText("Attach power source");
        const Shown before = shown(form);

        form.generator().release();
        // The same report again, handed straight to the form. If it were decoded, its repeated
        // acknowledge bit would blank the OK mark that the comparison below expects to survive.
        form.OnDeviceData({0, 0, 0xE8, 0x76, 0x48, 0x17, 0x10, 0x27, 0xD3});

        QCOMPARE(widget<QLabel>(form, "Label_device_conn_check")->text(), QString("Disconnected"));
        QCOMPARE(widget<QLabel>(form, "Label_device_power_check")->text(), QString(""));
        Shown expected = before;
        expected.powerLine = "";
        QCOMPARE(asList(shown(form)), asList(expected));
        QCOMPARE(LastAckBit, 0);
    }

    void commaLocale() {
        // qgetenv() gives an empty array both for an unset variable and for an empty one, so
        // whether it was set is remembered separately.
        const bool hadLcAll = qEnvironmentVariableIsSet("LC_ALL");
        const QByteArray lcAll = qgetenv("LC_ALL");
        // Copied into a string because a later setlocale() call may overwrite the buffer this
        // pointer refers to.
        const std::string locale = std::setlocale(LC_ALL, nullptr);
        // A failing QVERIFY or QCOMPARE returns from the function at once. The guard restores the
        // environment and the locale on that path too, so later tests do not run with a decimal
        // comma.
        const auto restore = qScopeGuard([&] {
            if (hadLcAll)
                qputenv("LC_ALL", lcAll);
            else
                qunsetenv("LC_ALL");
            std::setlocale(LC_ALL, locale.c_str());
        });
        // Has to come before the form is created; the check after connectQuietly() confirms that
        // the process locale has a decimal comma by then.
        qputenv("LC_ALL", "de_DE.UTF-8");

        TForm1 &form = connectQuietly();
        QVERIFY2(std::strcmp(std::localeconv()->decimal_point, ",") == 0,
                 "the de_DE.UTF-8 locale is missing: run scripts/setup");
        QVERIFY(harness->deliver({0, 0, 0xE8, 0x76, 0x48, 0x17, 0x10, 0x27, 0xD3}));
        QCOMPARE(widget<QLabel>(form, "Label_info_freq")->text(), QString("100,0000000 MHz"));
        QCOMPARE(widget<QLabel>(form, "Label_info_power")->text(), QString("10,00 dBm"));
    }

    // The generator's own answer to a real poll, end to end.
    void pollAnswered() {
        // Changes the simulated supply before the poll, so the power line below proves that the
        // text came from the generator's answer. connectQuietly() is not used here because it
        // would withhold that answer.
        generator->setPowerSupply(false);
        TForm1 &form = harness->createForm();
        QVERIFY(harness->waitForDeviceChanges(1));
        form.Timer_device_readTimer();
        QVERIFY(harness->waitForDataEvents(1));
        QCOMPARE(widget<QLabel>(form, "Label_info_freq")->text(), QString("100.0000000 MHz"));
        QCOMPARE(widget<QLabel>(form, "Label_info_power")->text(), QString("10.00 dBm"));
        QCOMPARE(widget<QLabel>(form, "Label_device_power_check")->text(),
                 QString("Attach power source"));
    }

    void pollIsNineZeroBytes() {
        TForm1 &form = connectQuietly();
        // Clears what connecting may have written, so the single entry awaited below is the poll.
        // The periodic timer is already stopped and cannot add a second one.
        generator->clearWireLog();
        form.Timer_device_readTimer();
        QTRY_COMPARE_WITH_TIMEOUT(generator->wireLog().size(), std::size_t{1}, WaitMs);
        QCOMPARE(generator->wireLog().front().report, protocol::OutputReport{});
    }

    // A generator that is listed but not held hears nothing.
    void noPollWithoutGenerator() {
        // Set before the form exists, so that its attempt to open the generator fails and
        // HidDevice() stays null.
        harness->script->failOpens("Permission denied");
        TForm1 &form = harness->createForm();
        QVERIFY(harness->waitForDeviceChanges(1));
        QCOMPARE(form.HidDevice(), nullptr);
        const QString before = widget<QLabel>(form, "Label_info_freq")->text();
        form.Timer_device_readTimer();
        // Gives a stray write time to reach the wire log before the log is checked for being
        // empty.
        QTest::qWait(100);
        QVERIFY(generator->wireLog().empty());
        QCOMPARE(widget<QLabel>(form, "Label_info_freq")->text(), before);
    }

    // At a 500 ms period, ticks fall at 500, 1000, 1500, 2000 and 2500 ms, so a 2600 ms wait
    // expects five polls. One more or less is accepted, and each gap may lie between 300 and 800
    // ms, to allow for a busy machine.
    void pollEveryHalfSecond() {
        TForm1 &form = harness->createForm();
        QVERIFY(harness->waitForDeviceChanges(1));
        generator->setWithholdAnswers(true);
        form.Timer_device_read().start(); // a fresh period from here
        generator->clearWireLog();
        QTest::qWait(2600);
        const auto requests = statusRequests(*generator);
        QVERIFY2(requests.size() >= 4 && requests.size() <= 6,
                 qPrintable(QString::number(requests.size())));
        for (std::size_t i = 1; i < requests.size(); ++i) {
            const auto gap = requests[i].at - requests[i - 1].at;
            QVERIFY2(gap > 300ms && gap < 800ms,
                     qPrintable(QString::number(
                         std::chrono::duration_cast<std::chrono::milliseconds>(gap).count())));
        }
    }

private:
    // Connected, with the generator's own answers and the poll timer out of the way, so that
    // only the reports a test delivers reach the window.
    TForm1 &connectQuietly() {
        // Must precede createForm(), or the generator could answer a request made while connecting
        // and add a report the test did not send.
        generator->setWithholdAnswers(true);
        TForm1 &form = harness->createForm();
        form.Timer_device_read().stop();
        // Ends the whole run on failure: this function returns a reference, so it cannot leave
        // early as QVERIFY does. The form stays usable until cleanup() resets the fixture.
        if (!harness->waitForDeviceChanges(1) || !form.HidDevice())
            qFatal("the generator was not connected");
        return form;
    }

    // Replaced for each test, so references to the form must not be kept from one test to the
    // next.
    std::unique_ptr<test::WindowFixture> harness;
    std::shared_ptr<sim::SimulatedGenerator> generator;
};

} // namespace

QTEST_MAIN(WindowStatusTest)
#include "tst_window_status.moc"
