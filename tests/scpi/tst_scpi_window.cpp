// SPDX-License-Identifier: MIT
// The window as the server's instrument: clients drive the generator the window holds, and a
// client's sweep is the window's sweep.

#include "protocol/report_codec.h"
#include "scpi/server/generator_instrument.h"
#include "scpi/server/scpi_server.h"
#include "support/window_controls.h"
#include "support/window_fixture.h"
#include "support/wire_text.h"

#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <memory>
#include <string>

using dds::test::widget;

using namespace dds::test;

namespace {

QStringList lines(const Reports &reports) {
    QStringList text;
    for (const std::string &line : hexLines(reports))
        text << QString::fromStdString(line);
    return text;
}

Reports reports(std::initializer_list<const char *> hex) {
    Reports all;
    for (const char *text : hex)
        all.push_back(hexReport(text));
    return all;
}

dds::protocol::Report output(std::int64_t millihertz, std::int32_t microwatts) {
    return dds::protocol::encodeCommand(dds::protocol::CMD_OUTPUT, millihertz, microwatts);
}

class Client {
public:
    explicit Client(quint16 port) { socket_.connectToHost(QHostAddress::LocalHost, port); }
    bool connected() {
        return QTest::qWaitFor([&] { return socket_.state() == QAbstractSocket::ConnectedState; });
    }
    // The answer line without its terminator; "(none)" when none comes in time.
    QString ask(const QByteArray &message, int milliseconds = 5000) {
        socket_.write(message + "\n");
        if (!QTest::qWaitFor([&] { return socket_.canReadLine(); }, milliseconds))
            return "(none)";
        return QString::fromLatin1(socket_.readLine()).chopped(1);
    }

private:
    QTcpSocket socket_;
};

// The window, its generator, the server on a free port, and a client.
struct Served {
    // A client's sweep runs in real time, on the engine's thread as in the program.
    WindowFixture fixture{{.sweepPacing = dds::generator::SweepPacing::Thread}};
    std::unique_ptr<dds::scpi::GeneratorInstrument> instrument;
    std::unique_ptr<dds::scpi::ScpiServer> server;
    std::unique_ptr<Client> client;

    // The server on the window's generator, a client connected; with waitForStatus, once
    // the generator has reported.
    bool start(bool waitForStatus = true) {
        if (!fixture.waitConnected())
            return false;
        instrument = std::make_unique<dds::scpi::GeneratorInstrument>(fixture.form->generator());
        server = std::make_unique<dds::scpi::ScpiServer>(*instrument, "test");
        if (!server->listen(QHostAddress::LocalHost, 0))
            return false;
        client = std::make_unique<Client>(server->port());
        return client->connected() &&
               (!waitForStatus ||
                QTest::qWaitFor([&] { return instrument->lastStatus().has_value(); }, 5000));
    }
    TForm1 &form() { return *fixture.form; }
};

} // namespace

class ScpiWindowTest : public QObject {
    Q_OBJECT
private slots:
    void setsReachTheWindowsGenerator();
    void aSetRightAfterTheTakeWaitsForTheFirstReport();
    void aClientSweepIsTheWindowsSweep();
    void aManualSetStopsTheWindowsSweep();
    void frontPanelControlInTheWindowRefusesStart();
    void noGeneratorNoSet();
};

void ScpiWindowTest::setsReachTheWindowsGenerator() {
    Served s;
    QVERIFY(s.start());
    QCOMPARE(s.client->ask("*IDN?"), QString("dds-panel,DDS generator,SIM-0001,test"));
    QCOMPARE(s.client->ask("FREQ 12.5MHZ;POW 5;*OPC?"), QString("1"));
    Reports expected = reports({"00 32 00 00 00 00 00 00 00", "00 12 01 00 00 00 00 00 00"});
    expected.push_back(output(12'500'000'000, 10'000));
    expected.insert(expected.end(), expected.begin(), expected.begin() + 2);
    expected.push_back(output(12'500'000'000, 3162));
    QCOMPARE(lines(s.fixture.commands()), lines(expected));
    // What the generator then reports shows in the window and answers the query.
    QTRY_COMPARE_WITH_TIMEOUT(widget<QLabel>(s.form(), "Label_info_freq")->text(),
                              QString("12.5000000 MHz"), 5000);
    QCOMPARE(s.client->ask("FREQ?;POW?"), QString("12500000.000;5.00"));
    // The window's own fields are the user's.
    QCOMPARE(widget<QLineEdit>(s.form(), "Edit_man_freq")->text(), QString("100"));
}

// A script that talks as soon as the port answers: its FREQ, which keeps the power the
// generator reports, waits for the first report instead of being refused.
void ScpiWindowTest::aSetRightAfterTheTakeWaitsForTheFirstReport() {
    Served s;
    QVERIFY(s.start(false));
    QCOMPARE(s.client->ask("FREQ 12.5MHZ;*OPC?;:SYST:ERR?"), QString("1;0,\"No error\""));
    Reports expected = reports({"00 32 00 00 00 00 00 00 00", "00 12 01 00 00 00 00 00 00"});
    expected.push_back(output(12'500'000'000, 10'000));
    QCOMPARE(lines(s.fixture.commands()), lines(expected));
}

void ScpiWindowTest::aClientSweepIsTheWindowsSweep() {
    Served s;
    QVERIFY(s.start());
    QCOMPARE(s.client->ask("FREQ:STAR 2MHZ;STOP 5MHZ;:SWE:STEP 1MHZ;DWEL 100MS;POW 0;:INIT;"
                           "SWE:STAT?"),
             QString("1"));
    QVERIFY(s.form().Timer_sweep().isActive());
    QCOMPARE(widget<QLineEdit>(s.form(), "Edit_sweep_start")->text(), QString("2"));
    QCOMPARE(widget<QLineEdit>(s.form(), "Edit_sweep_time")->text(), QString("100"));
    QVERIFY(noneEnabled(sweepFields(s.form())));
    QVERIFY(s.fixture.waitForCommands(4));
    const Reports points = s.fixture.commands();
    QCOMPARE(lines({points.begin(), points.begin() + 4}),
             lines({output(2'000'000'000, 1000), output(3'000'000'000, 1000),
                    output(4'000'000'000, 1000), output(2'000'000'000, 1000)}));

    widget<QPushButton>(s.form(), "Button_sweep_stop")->click();
    QCOMPARE(s.client->ask("SWE:STAT?"), QString("0"));
    QVERIFY(allEnabled(sweepFields(s.form())));
}

void ScpiWindowTest::aManualSetStopsTheWindowsSweep() {
    Served s;
    QVERIFY(s.start());
    widget<QPushButton>(s.form(), "Button_sweep_start")->click();
    QVERIFY(s.form().Timer_sweep().isActive());
    QCOMPARE(s.client->ask("FREQ 10MHZ;*OPC?"), QString("1"));
    QVERIFY(!s.form().Timer_sweep().isActive());
    QVERIFY(allEnabled(sweepFields(s.form())));
    // A PLL set leaves it running, as the PLL page's Set does.
    widget<QPushButton>(s.form(), "Button_sweep_start")->click();
    QCOMPARE(s.client->ask("PLL:MULT 4;*OPC?"), QString("1"));
    QVERIFY(s.form().Timer_sweep().isActive());
}

void ScpiWindowTest::frontPanelControlInTheWindowRefusesStart() {
    Served s;
    QVERIFY(s.start());
    widget<QRadioButton>(s.form(), "RadioButton_control_front_panel")->setChecked(true);
    widget<QPushButton>(s.form(), "Button_man_set")->click();
    QVERIFY(!widget<QPushButton>(s.form(), "Button_sweep_start")->isEnabled());
    QCOMPARE(s.client->ask("INIT;:SYST:ERR?"),
             QString("-221,\"Settings conflict;front-panel control\""));
    QVERIFY(!s.form().Timer_sweep().isActive());
}

void ScpiWindowTest::noGeneratorNoSet() {
    Served s;
    QVERIFY(s.start());
    s.fixture.bus->unplugGenerator(s.fixture.generator);
    QVERIFY(s.fixture.waitForConnectionText("Disconnected"));
    s.fixture.generator->clearWireLog();
    QCOMPARE(s.client->ask("FREQ 10MHZ;:FREQ?;:SYST:ERR?;*IDN?"),
             QString("-241,\"Hardware missing;no generator held\";dds-panel,DDS generator,0,test"));
    QCOMPARE(s.client->ask("SYST:ERR?"), QString("-241,\"Hardware missing;no generator held\""));
    QVERIFY(s.fixture.commands().empty());
}

QTEST_MAIN(ScpiWindowTest)
#include "tst_scpi_window.moc"
