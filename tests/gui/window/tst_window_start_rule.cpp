// SPDX-License-Identifier: MIT
// One rule for the sweep's Start under dds-panel --scpi: a Manual Set in front-panel control
// disables the window's Start and refuses a client's INIT, whether the window or a client
// sent it; a Manual Set in software control, from either side, allows both again.

#include "app/panel_command_line.h"
#include "app/scpi_window_server.h"
#include "control/manual_page.h"
#include "support/scpi_line_client.h"
#include "support/window_controls.h"
#include "support/window_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QLocalSocket>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace dds;
using test::widget;

namespace {

using Client = dds::test::ScpiLineClient;

enum class Side { Window, Client };

// The Manual page's fields both sides give: 10 MHz, 0 dBm, internal clock.
control::ManualInputs manualInputs(int controlItem) {
    return {"10", control::UnitItemMHz, "0", control::InternalClock, controlItem};
}

const QString FrontPanelRefusal = "-221,\"Settings conflict;front-panel control\"";

} // namespace

Q_DECLARE_METATYPE(Side)

class WindowStartRuleTest : public QObject {
    Q_OBJECT
private slots:
    void startFollowsTheLastManualSet_data();
    void startFollowsTheLastManualSet();
    void theWindowServesItsUsersSocketToo();

private:
    // The window over the simulated generator, its SCPI server on a free loopback port as
    // --scpi starts it, and a client once the generator has reported.
    bool start();
    // A Manual Set with these fields, from the window's page or as a client's APPL; true
    // when exactly its reports reached the generator.
    bool manualSet(Side side, int controlItem);
    // Whether the window's Start and a client's INIT both start the sweep (each stopped
    // again), or are both refused with nothing sent.
    void checkStart(bool allowed);

    // A runtime folder of the test's own, for the generator's lock and the local socket.
    QTemporaryDir runtime_;
    std::unique_ptr<test::WindowFixture> fixture_;
    std::unique_ptr<ScpiWindowServer> server_;
    std::unique_ptr<Client> client_;
};

bool WindowStartRuleTest::start() {
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
    fixture_ = std::make_unique<test::WindowFixture>();
    if (!fixture_->waitConnected())
        return false;
    PanelOptions options;
    options.scpiPort = 0;
    options.scpiAnnounce = false;
    server_ = std::make_unique<ScpiWindowServer>(fixture_->form->generator(), options);
    if (!server_->start())
        return false;
    client_ = std::make_unique<Client>(server_->port());
    return client_->connected() &&
           QTest::qWaitFor([&] { return fixture_->form->generator().lastStatus().has_value(); },
                           5000);
}

bool WindowStartRuleTest::manualSet(Side side, int controlItem) {
    TForm1 &form = *fixture_->form;
    const control::ManualInputs inputs = manualInputs(controlItem);
    if (side == Side::Window) {
        widget<QLineEdit>(form, "Edit_man_freq")->setText(QString::fromStdString(inputs.frequency));
        widget<QComboBox>(form, "ComboBox_man_unit")->setCurrentIndex(inputs.unitItem);
        widget<QLineEdit>(form, "Edit_man_power")->setText(QString::fromStdString(inputs.power));
        widget<QRadioButton>(form, "RadioButton_clk_src_internal")->setChecked(true);
        widget<QRadioButton>(form, controlItem == control::FrontPanelControl
                                       ? "RadioButton_control_front_panel"
                                       : "RadioButton_control_software")
            ->setChecked(true);
        widget<QPushButton>(form, "Button_man_set")->click();
    } else {
        const QByteArray mode = controlItem == control::FrontPanelControl ? "PAN" : "SOFT";
        if (client_->ask("APPL 10MHZ,0,INT," + mode + ";*OPC?") != "1")
            return false;
    }
    const auto sent = fixture_->takeCommands();
    return sent &&
           test::hexStringList(*sent) == test::hexStringList(control::manualSet(inputs).reports);
}

void WindowStartRuleTest::checkStart(bool allowed) {
    TForm1 &form = *fixture_->form;
    auto *startButton = widget<QPushButton>(form, "Button_sweep_start");
    QCOMPARE(startButton->isEnabled(), allowed);

    // The handler itself, as a click that came anyway would run it. A start sends its first
    // point at once; waited for, as a stop drops a point not yet written.
    form.Button_sweep_startClick();
    QCOMPARE(form.Timer_sweep().isActive(), allowed);
    if (allowed)
        QVERIFY(fixture_->waitForCommands(1));
    form.Button_sweep_stopClick();

    const QString answer = client_->ask("INIT;:SYST:ERR?;:SWE:STAT?");
    QCOMPARE(answer, allowed ? QString("0,\"No error\";1") : FrontPanelRefusal + ";0");
    QCOMPARE(form.Timer_sweep().isActive(), allowed);
    if (allowed)
        QVERIFY(fixture_->waitForCommands(2));
    widget<QPushButton>(form, "Button_sweep_stop")->click();
    QCOMPARE(client_->ask("SWE:STAT?"), QString("0"));

    // A refused start sent nothing.
    const auto sent = fixture_->takeCommands();
    QVERIFY(sent);
    if (!allowed)
        QCOMPARE(test::hexStringList(*sent), QStringList());
}

void WindowStartRuleTest::startFollowsTheLastManualSet_data() {
    QTest::addColumn<Side>("frontPanelBy");
    QTest::addColumn<Side>("softwareBy");
    QTest::newRow("APPL ...,PAN, then the window's Set") << Side::Client << Side::Window;
    QTest::newRow("APPL ...,PAN, then APPL ...,SOFT") << Side::Client << Side::Client;
    QTest::newRow("the window's Set, then APPL ...,SOFT") << Side::Window << Side::Client;
    QTest::newRow("the window's Set, then the window's") << Side::Window << Side::Window;
}

void WindowStartRuleTest::startFollowsTheLastManualSet() {
    QFETCH(Side, frontPanelBy);
    QFETCH(Side, softwareBy);
    QVERIFY(start());
    checkStart(true);
    if (QTest::currentTestFailed())
        return;

    QVERIFY(manualSet(frontPanelBy, control::FrontPanelControl));
    checkStart(false);
    if (QTest::currentTestFailed())
        return;
    // A Set of another page leaves the rule as it is. Not the PLL page's: takeCommands sends
    // a PLL Set behind as its marker, and the same reports twice would blur where it ends.
    widget<QPushButton>(*fixture_->form, "Button_presets_set")->click();
    QVERIFY(fixture_->takeCommands());
    checkStart(false);
    if (QTest::currentTestFailed())
        return;

    QVERIFY(manualSet(softwareBy, control::SoftwareControl));
    checkStart(true);
}

// --scpi serves the same commands on the user's socket, named for the window's generator.
void WindowStartRuleTest::theWindowServesItsUsersSocketToo() {
    QVERIFY(start());
    QCOMPARE(server_->localPath(), runtime_.filePath("dds-panel/scpi-SIM-0001.sock"));
    QLocalSocket local;
    local.connectToServer(server_->localPath());
    QVERIFY(local.waitForConnected(5000));
    local.write("FREQ 10MHZ;*OPC?\n");
    QVERIFY(QTest::qWaitFor([&] { return local.canReadLine(); }, 5000));
    QCOMPARE(local.readLine(), QByteArray("1\n"));
    QCOMPARE(client_->ask("SYST:ERR?"), QStringLiteral("0,\"No error\""));
    server_.reset();
    QVERIFY(!QFile::exists(runtime_.filePath("dds-panel/scpi-SIM-0001.sock")));
}

QTEST_MAIN(WindowStartRuleTest)
#include "tst_window_start_rule.moc"
