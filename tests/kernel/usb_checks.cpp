// SPDX-License-Identifier: MIT
#include "usb_checks.h"

#include "uhid_device.h"

#include "device/hid_controller.h"
#include "device/hidapi/hidapi_backend.h"
#include "device/wire_log.h"
#include "protocol/report.h"
#include "support/event_loop_gap.h"
#include "support/window_controls.h"
#include "support/window_pages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>

#include <libudev.h>

#include <algorithm>
#include <optional>
#include <thread>
#include <unistd.h>

using dds::test::widget;

using namespace dds;
using namespace dds::kernel_test;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int ConnectTimeoutMs = 5000;
// Over USB/IP the importing side lets go of the device only once the transfers under way
// have ended, each after the host's 5 s control timeout at worst.
constexpr int UsbIpDisconnectTimeoutMs = 15000;
constexpr int ReportsTimeoutMs = 5000;
constexpr int StatusTimeoutMs = 3000;
// The waits for the bus id, for the attach and for the hidraw node each start a deadline of their
// own from this, so bringing the gadget up over USB/IP can use it three times over.
constexpr auto NodeTimeout = 15s;
constexpr auto CtlLimit = 30s;
// A generator plugged in again is polled again within this.
constexpr auto ReconnectLimit = 2000ms;
// Given both to usbipd as its listening port and to the usbip client for the attach; the two have
// to agree.
constexpr std::uint16_t UsbIpPort = 3240;

QString env(const char *name) {
    return qEnvironmentVariable(name);
}

// libudev returns null for an attribute the device lacks. Turning that into an empty string makes
// a comparison fail with a readable mismatch, where building a std::string from null would be
// undefined behaviour.
std::string sysAttribute(udev_device *device, const char *name) {
    const char *value = udev_device_get_sysattr_value(device, name);
    return value ? value : "";
}

// Tells the window's regular polling apart from commands by the payload being all zeros. A report
// with no bytes counts as a status request too, since all_of is true for an empty range.
bool isStatusRequest(const GadgetReport &report) {
    return std::all_of(report.bytes.begin(), report.bytes.end(), [](auto b) { return b == 0; });
}

// Reads the 40-bit little-endian frequency in millihertz that follows the command byte, from byte
// 5 down to byte 1. 10 MHz is 10,000,000,000 mHz, which arrives as 00 E4 0B 54 02. The caller has
// to make sure there are at least six bytes.
std::uint64_t frequencyOf(const std::vector<std::uint8_t> &bytes) {
    std::uint64_t value = 0;
    for (int i = 4; i >= 0; --i)
        value = (value << 8) | bytes[1 + i];
    return value;
}

// The cast drops the fraction, so 1.9 ms gives 1.
long long msOf(Clock::duration d) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

// The device the gadget is on the host's side of dummy_hcd: "1-1" and the like.
std::string gadgetBusId(const std::string &serial) {
    const QDir devices("/sys/bus/usb/devices");
    for (const QString &name : devices.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(devices.filePath(name) + "/serial");
        const QString path = QFileInfo(devices.filePath(name)).canonicalFilePath();
        // The serial alone does not settle it: over USB/IP the same gadget shows a second time,
        // below vhci_hcd. The entries here are symbolic links, so the controller is seen only in
        // the resolved path. Entries without a serial file, such as interfaces, drop out when the
        // open fails.
        if (file.open(QIODevice::ReadOnly) &&
            QString::fromUtf8(file.readAll()).trimmed() == QString::fromStdString(serial) &&
            path.contains("/dummy_hcd."))
            return name.toStdString();
    }
    // Empty stands for "not there yet"; exportOverUsbip keeps asking until it gets a name.
    return {};
}

} // namespace

// Leaves out the first byte of each report, the report number, because the gadget logs the payload
// without it. A report must therefore have at least one byte.
QStringList payloadLines(const control_cases::Reports &reports) {
    QStringList lines;
    for (const auto &report : reports)
        lines << QString::fromStdString(bytesText({report.begin() + 1, report.end()}));
    return lines;
}

// Only builds the gadget object; it is started in setUp, where a failure can be reported through
// the test macros.
UsbChecks::UsbChecks(Hop hop, std::string serial)
    : hop_(hop), gadget_(std::make_unique<GadgetGenerator>(std::move(serial))) {}

// May come after an explicit tearDown: the pointers are then already null and usbipd is no longer
// running, so the second pass has nothing left to release.
UsbChecks::~UsbChecks() {
    tearDown();
}

// Starts from the gadget and works towards the node the checks use. Over USB/IP the && chain stops
// at the first step that fails, so the error text is that step's. QVERIFY2 returns from this
// function on failure, leaving what was started for tearDown.
void UsbChecks::setUp() {
    errors_ = std::make_unique<dds::test::ErrorRecorder>();
    wireLogPath_ = QDir::tempPath() + "/" + QString::fromStdString(gadget_->serial()) + ".wire";
    std::string error;
    QVERIFY2(gadget_->start(&error), error.c_str());
    if (hop_ == Hop::UsbIp)
        QVERIFY2(startUsbipd(&error) && exportOverUsbip(&error) && attachOverUsbip(&error),
                 error.c_str());
    QVERIFY2(waitForNode(&error), error.c_str());
}

void UsbChecks::tearDown() {
    // Taken down in the reverse order of setUp: the window lets go of the device first, then the
    // USB/IP attachment and its daemon go, and the gadget goes last.
    form_.reset();
    if (hop_ == Hop::UsbIp) {
        // Counts on the gadget being on port 0 of vhci_hcd. The exit code is ignored, so a
        // tearDown after a setUp that did not get as far as attaching carries on.
        QProcess::execute(env("DDS_USBIP"), {"detach", "-p", "0"});
        if (usbipd_.state() != QProcess::NotRunning) {
            usbipd_.terminate();
            usbipd_.waitForFinished(3000);
        }
    }
    gadget_.reset();
}

bool UsbChecks::startUsbipd(std::string *error) {
    // Sends the daemon's error messages to the test's own stderr, where they show beside the check
    // that failed.
    usbipd_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    usbipd_.start(env("DDS_USBIPD"), {"--ipv4", "--tcp-port", QString::number(UsbIpPort)});
    // True means that the process was launched, not that it accepts connections yet; the retries
    // in attachOverUsbip cover that interval.
    if (usbipd_.waitForStarted(5000))
        return true;
    *error = "usbipd did not start: " + usbipd_.errorString().toStdString();
    return false;
}

// Hands the gadget's USB device to usbip-host; a device plugged in again is the host's new
// device and is handed over again.
bool UsbChecks::exportOverUsbip(std::string *error) {
    const auto deadline = Clock::now() + NodeTimeout;
    // busId_ is looked up afresh on each pass and kept for attachOverUsbip, so the export has to
    // come before the attach, also after a replug.
    while ((busId_ = gadgetBusId(gadget_->serial())).empty()) {
        if (Clock::now() > deadline) {
            *error = "the gadget's USB device did not show on dummy_hcd";
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    QProcess bind;
    // Both streams are read as one, so "already bound" is found whichever of them usbip writes it
    // to.
    bind.setProcessChannelMode(QProcess::MergedChannels);
    bind.start(env("DDS_USBIP"), {"bind", "-b", QString::fromStdString(busId_)});
    const bool finished = bind.waitForFinished(10000);
    const QByteArray said = bind.readAll();
    // finished is tested first because the exit code means nothing for a process that timed out or
    // did not start. A device that usbip-host already holds is what the caller wants, so that
    // message counts as success despite a failing exit code.
    if (finished && (bind.exitCode() == 0 || said.contains("already bound")))
        return true;
    *error = "usbip bind failed: " + said.toStdString();
    return false;
}

bool UsbChecks::attachOverUsbip(std::string *error) {
    // usbipd listens a moment after it starts, and the exported device shows once the
    // driver has it again after a plug-in: tried until the attach goes through.
    const auto deadline = Clock::now() + NodeTimeout;
    QByteArray said;
    // The deadline is looked at between attempts, so an attempt begun just before it may still run
    // for its own 10 s.
    while (Clock::now() < deadline) {
        // A new process object for each attempt: one that hangs past its wait is killed by the
        // destructor at the end of the pass.
        QProcess attach;
        attach.setProcessChannelMode(QProcess::MergedChannels);
        attach.start(env("DDS_USBIP"), {"--tcp-port", QString::number(UsbIpPort), "attach", "-r",
                                        "127.0.0.1", "-b", QString::fromStdString(busId_)});
        if (attach.waitForFinished(10000) && attach.exitCode() == 0)
            return true;
        // Overwritten each time, so the final error quotes the last attempt and not the refusals
        // expected while usbipd was still starting.
        said = attach.readAll();
        std::this_thread::sleep_for(100ms);
    }
    *error = "usbip attach failed: " + said.toStdString();
    return false;
}

bool UsbChecks::waitForNode(std::string *error) {
    // Over USB/IP a node with the right serial may still be the one directly on dummy_hcd. Asking
    // for the controller in the path keeps the checks from running over the wrong hop.
    const char *controller = hop_ == Hop::UsbIp ? "/vhci_hcd." : "/dummy_hcd.";
    const auto deadline = Clock::now() + NodeTimeout;
    for (;;) {
        const std::string node = findHidrawNode(gadget_->serial());
        // The node can exist before its permissions are set, so it also has to be readable and
        // writable. substr(5) cuts off "/dev/": "/dev/hidraw3" is looked up as
        // /sys/class/hidraw/hidraw3, whose resolved path names the controller.
        if (!node.empty() && access(node.c_str(), R_OK | W_OK) == 0 &&
            QFileInfo("/sys/class/hidraw/" + QString::fromStdString(node.substr(5)))
                .canonicalFilePath()
                .contains(controller)) {
            node_ = node;
            return true;
        }
        // Tested after the lookup, so a node that is already there is found even if the time is
        // up.
        if (Clock::now() > deadline) {
            *error = std::string("no hidraw node of the gadget behind ") + controller;
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
}

// Runs dds-ctl to its end or to the limit and collects its output. A timeout shows as finished
// being false, so callers test that before they look at exitCode. The calling thread is blocked
// meanwhile, and an open window handles no events.
UsbChecks::CtlRun UsbChecks::runCtl(const QStringList &arguments,
                                    std::chrono::milliseconds limit) const {
    CtlRun run;
    QProcess process;
    const Clock::time_point start = Clock::now();
    process.start(env("DDS_CTL"), arguments);
    run.finished = process.waitForFinished(static_cast<int>(limit.count()));
    if (!run.finished) {
        // The second wait reaps the killed process, so that the exit status and whatever it had
        // written can be read below.
        process.kill();
        process.waitForFinished();
    }
    run.took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    // A crash or a kill has no exit code of its own; -1 keeps it apart from the 0 and 1 the checks
    // expect.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Takes an index into the gadget's log, as mark() gives before an action, and returns the payloads
// logged from there on. Status requests are left out because the window's polling mixes them in at
// unpredictable places. An index at or past the end gives an empty list.
QStringList UsbChecks::commandsSince(std::size_t first) const {
    QStringList lines;
    const auto reports = gadget_->reports();
    for (std::size_t i = first; i < reports.size(); ++i) {
        if (!isStatusRequest(reports[i]))
            lines << QString::fromStdString(bytesText(reports[i].bytes));
    }
    return lines;
}

const char *UsbChecks::hopName() const {
    return hop_ == Hop::UsbIp ? "over USB/IP" : "over USB";
}

QString UsbChecks::connectionLine() const {
    return widget<QLabel>(*form_, "Label_device_conn_check")->text();
}

// Above the hidraw node: the HID device, its USB interface, the USB device 16c0:05df with
// the gadget's strings and release, and the host controller it hangs on.
void UsbChecks::checkParentChain() {
    udev *context = udev_new();
    QVERIFY(context);
    const std::string syspath = "/sys/class/hidraw/" + node_.substr(5);
    udev_device *hidraw = udev_device_new_from_syspath(context, syspath.c_str());
    QVERIFY(hidraw);
    // Parents belong to the device they were reached from: usb and hid get no unref of their own
    // and are valid until hidraw is released at the end.
    udev_device *usb = udev_device_get_parent_with_subsystem_devtype(hidraw, "usb", "usb_device");
    QVERIFY2(usb, "no USB device above the hidraw node");
    // sysfs gives these as bare lowercase hex digits, so they are compared as text. The release
    // 0102 is the same one dds-ctl prints as 0.1.0.2.
    QCOMPARE(sysAttribute(usb, "idVendor"), std::string("16c0"));
    QCOMPARE(sysAttribute(usb, "idProduct"), std::string("05df"));
    QCOMPARE(sysAttribute(usb, "bcdDevice"), std::string("0102"));
    QCOMPARE(sysAttribute(usb, "serial"), gadget_->serial());
    QCOMPARE(sysAttribute(usb, "manufacturer"), std::string(GadgetGenerator::Manufacturer));
    QCOMPARE(sysAttribute(usb, "product"), std::string(GadgetGenerator::Product));
    udev_device *hid = udev_device_get_parent_with_subsystem_devtype(hidraw, "hid", nullptr);
    QVERIFY(hid);
    // The driver is null while none is bound; the empty string then fails the comparison instead
    // of crashing it.
    QCOMPARE(std::string(udev_device_get_driver(hid) ? udev_device_get_driver(hid) : ""),
             std::string("hid-generic"));
    const std::string usbPath = udev_device_get_syspath(usb);
    qInfo("the node's USB device: %s", usbPath.c_str());
    QVERIFY(usbPath.find(hop_ == Hop::UsbIp ? "/vhci_hcd." : "/dummy_hcd.") != std::string::npos);
    udev_device_unref(hidraw);
    udev_unref(context);
}

// dds-ctl list: one line with the path, serial, release and the USB strings; --json the
// same as fields.
void UsbChecks::checkList() {
    const CtlRun run = runCtl({"list"}, CtlLimit);
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(run.err));
    const QString serial = QString::fromStdString(gadget_->serial());
    // The fields are joined by tabs and have to equal a whole output line, so a missing, extra or
    // reordered field fails. Lines of other generators do no harm.
    const QString expected = QStringList{QString::fromStdString(node_), serial, "Ver=0.1.0.2",
                                         GadgetGenerator::Manufacturer, GadgetGenerator::Product}
                                 .join('\t');
    QVERIFY2(run.out.split('\n').contains(expected), qPrintable(run.out));

    const CtlRun json = runCtl({"list", "--json"}, CtlLimit);
    QVERIFY2(json.finished && json.exitCode == 0, qPrintable(json.err));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json.out.toUtf8(), &parseError);
    QVERIFY2(parseError.error == QJsonParseError::NoError, qPrintable(json.out));
    // Takes either a bare array or an object holding it under "generators"; any other shape gives
    // an empty array and fails at the search below.
    const QJsonArray generators =
        document.isArray() ? document.array() : document.object().value("generators").toArray();
    const auto it = std::find_if(generators.begin(), generators.end(), [&](const QJsonValue &v) {
        return v.toObject().value("serial").toString() == serial;
    });
    QVERIFY2(it != generators.end(), qPrintable(json.out));
    const QJsonObject entry = it->toObject();
    QCOMPARE(entry.value("path").toString(), QString::fromStdString(node_));
    QCOMPARE(entry.value("release").toString(), QString("0.1.0.2"));
    QCOMPARE(entry.value("manufacturer").toString(), QString(GadgetGenerator::Manufacturer));
    QCOMPARE(entry.value("product").toString(), QString(GadgetGenerator::Product));
}

// status --json gives what the gadget reports, after the settings were changed on its side.
void UsbChecks::checkStatusJson() {
    // Switched off so that the report differs from the state the gadget is put back to; an answer
    // that ignored the power supply would be noticed.
    gadget_->model().setPowerSupply(false);
    const CtlRun run = runCtl({"status", "--json"}, CtlLimit);
    // State and report are read before the supply is switched on again, so they describe what
    // dds-ctl was shown. The switch comes before the checks because a failing check returns from
    // here and would leave it off.
    const sim::GeneratorState state = gadget_->model().state();
    const protocol::StatusReport report = gadget_->model().statusReport();
    gadget_->model().setPowerSupply(true);
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(run.err));
    const QJsonObject status = QJsonDocument::fromJson(run.out.toUtf8()).object();
    QCOMPARE(status.value("frequency_mHz").toInteger(),
             static_cast<qint64>(state.frequencyMillihertz));
    QCOMPARE(status.value("power_uW").toInteger(), static_cast<qint64>(state.powerMicrowatts));
    // The acknowledge bit turns over with every report the generator takes.
    constexpr int Ack = protocol::status_flag::Ack;
    QCOMPARE(status.value("flags").toInteger() & ~Ack,
             static_cast<qint64>(report[protocol::layout::StatusFlagsOffset] & ~Ack));
    // The default of true makes a missing or non-boolean field fail just as a wrong one does.
    QVERIFY2(!status.value("power_supply").toBool(true), qPrintable(run.out));
}

// The rule of packaging/ as udevd applied it when the node came (the uaccess tag in udev's
// database), and as `udevadm test` works it out for the node.
void UsbChecks::checkUdevRule() {
    const QString udevadm = env("DDS_UDEVADM");
    QVERIFY2(!udevadm.isEmpty(), "no udevadm in the guest");
    const QString syspath = "/sys/class/hidraw/" + QString::fromStdString(node_.substr(5));
    // udevd works through the events of the gadget's devices in turn.
    QProcess::execute(udevadm, {"settle", "--timeout=60"});
    QProcess info;
    info.start(udevadm, {"info", "--query=property", syspath});
    QVERIFY(info.waitForFinished(30000));
    const QString properties = QString::fromUtf8(info.readAll());
    // With the multiline option ^ matches at the start of any property line. The colons on both
    // sides make it the whole tag: ":uaccess:seat:" matches, a longer name starting with uaccess
    // does not.
    QVERIFY2(properties.contains(
                 QRegularExpression("^TAGS=.*:uaccess:", QRegularExpression::MultilineOption)),
             qPrintable(properties));

    QProcess test;
    test.setProcessChannelMode(QProcess::MergedChannels);
    // Works the rules out again for an "add" event, so this shows what the installed rules give
    // now, while the query above shows what udevd stored.
    test.start(udevadm, {"test", "--action=add", syspath});
    QVERIFY(test.waitForFinished(30000));
    const QString output = QString::fromUtf8(test.readAll());
    QVERIFY2(output.contains(
                 QRegularExpression("^TAGS=.*:uaccess:", QRegularExpression::MultilineOption)),
             qPrintable(output));
}

void UsbChecks::openWindow() {
    auto log = device::WireLog::open(wireLogPath_.toStdString());
    QVERIFY2(log, log ? "" : log.error().c_str());
    // The log backend wraps the hidapi one, so the window talks to the real node while its traffic
    // passes through the wire log, which is moved in and owned there.
    form_ = std::make_unique<TForm1>(std::make_unique<device::WireLogBackend>(
        std::make_unique<device::HidapiBackend>(), std::move(*log)));
    form_->show();
    // The QTRY macros keep the event loop turning while they wait; the window needs that to
    // connect and to update its labels.
    QTRY_COMPARE_WITH_TIMEOUT(connectionLine(), QString("Connected"), ConnectTimeoutMs);
    // Being connected is not enough: it has to be to the gadget's node behind the right
    // controller, not to another generator.
    QCOMPARE(form_->HidDevice()->path(), node_);
    QTRY_VERIFY_WITH_TIMEOUT(!widget<QLabel>(*form_, "Label_info_freq")->text().isEmpty(),
                             StatusTimeoutMs);
}

void UsbChecks::closeWindow() {
    form_.reset();
    // The count covers the whole process, so a thread left over from this window would disturb the
    // same check for a later one.
    QTRY_COMPARE_WITH_TIMEOUT(device::HidController::runningThreads(), 0, ConnectTimeoutMs);
}

// Fills a page from a named case, clicks its set button and compares what reaches the gadget with
// the reports of that same case, in order and in number. openWindow must have run before.
void UsbChecks::checkWindowSet(Page page, const char *caseName) {
    QVERIFY(form_);
    control_cases::Reports expected;
    QPushButton *button = nullptr;
    switch (page) {
    case Page::Manual: {
        const auto &c = dds::test::caseNamed(control_cases::manualCases(), caseName);
        dds::test::fillManualPage(*form_, c);
        expected = c.reports;
        button = widget<QPushButton>(*form_, "Button_man_set");
        break;
    }
    case Page::Presets: {
        const auto &c = dds::test::caseNamed(control_cases::presetsCases(), caseName);
        dds::test::fillPresetsPage(*form_, c);
        expected = control_cases::presetsReports(c);
        button = widget<QPushButton>(*form_, "Button_presets_set");
        break;
    }
    case Page::Correction: {
        const auto &c = dds::test::caseNamed(control_cases::correctionCases(), caseName);
        dds::test::fillCorrectionPage(*form_, c);
        expected = control_cases::correctionReports(c);
        button = widget<QPushButton>(*form_, "Button_corr_set");
        break;
    }
    case Page::Pll: {
        const auto &c = dds::test::caseNamed(control_cases::pllCases(), caseName);
        dds::test::fillPllPage(*form_, c);
        // Two reports are expected from one click, the PLL's first; the comparison of the lists
        // below holds the window to that order.
        expected = {control_cases::report(c.pll), control_cases::report(c.sampleClock)};
        button = widget<QPushButton>(*form_, "Button_PLL_set");
        break;
    }
    }
    // Taken after the page is filled and right before the click, so what counts is what the click
    // causes.
    const std::size_t first = mark();
    button->click();
    const QStringList wanted = payloadLines(expected);
    QTRY_VERIFY_WITH_TIMEOUT(commandsSince(first).size() >= wanted.size(), ReportsTimeoutMs);
    // The wait above ends as soon as enough reports are in. The extra 200 ms lets a surplus one
    // arrive: with two wanted, a third coming 100 ms later makes the lists differ.
    QTest::qWait(200);
    QCOMPARE(commandsSince(first), wanted);
    // The framing: every transfer, status requests included, is output report 0 with the
    // 8 bytes after the report number. (A payload starting with a command code that is not 0
    // would arrive whole even as a numbered report: only the number tells.)
    const auto reports = gadget_->reports();
    for (std::size_t i = first; i < reports.size(); ++i) {
        QCOMPARE(int(reports[i].reportType), 2);
        QCOMPARE(int(reports[i].reportId), 0);
        QCOMPARE(reports[i].bytes.size(), protocol::ReportSize - 1);
    }
}

// A 10 ms sweep for two seconds: the points reach the gadget in sweep order; the figures
// are the rate and the 99th percentile of the gaps at the gadget.
void UsbChecks::checkSweep(SweepSkips skips) {
    dds::test::fillSweepPage(*form_, {"10", "10", "1", "1", "150"});
    const std::size_t first = mark();
    widget<QPushButton>(*form_, "Button_sweep_start")->click();
    // qWait runs the event loop, so the sweep's timer keeps firing; a plain sleep would stop the
    // sweep.
    QTest::qWait(2000);
    const Clock::time_point stopped = Clock::now();
    widget<QPushButton>(*form_, "Button_sweep_stop")->click();
    // Leaves time for points sent after the stop to turn up, so that the check against stopped
    // below can see them.
    QTest::qWait(1000);

    std::vector<GadgetReport> points;
    const auto reports = gadget_->reports();
    for (std::size_t i = first; i < reports.size(); ++i) {
        // The size is tested before the first byte is read. Other traffic, such as the polling, is
        // passed over.
        if (reports[i].bytes.size() == 8 && reports[i].bytes[0] == protocol::CMD_OUTPUT)
            points.push_back(reports[i]);
    }
    // About 200 points fit into two seconds at 10 ms, so this is a loose floor. It also guarantees
    // that gaps is not empty for the median and percentile.
    QVERIFY(points.size() >= 50);

    constexpr std::uint64_t MHz = 1'000'000'000;
    constexpr std::uint64_t Points = 149;
    std::uint64_t position = 0;
    std::uint64_t skipped = 0;
    std::vector<Clock::duration> gaps;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const std::vector<std::uint8_t> &bytes = points[i].bytes;
        // A little-endian 16-bit value: the 10 ms of the page arrive as 10'000, bytes 10 27.
        QCOMPARE(int(bytes[6] | bytes[7] << 8), 10'000);
        const std::uint64_t frequency = frequencyOf(bytes);
        QVERIFY2(frequency % MHz == 0 && frequency >= MHz && frequency <= Points * MHz,
                 qPrintable(QString::number(frequency)));
        // Slot 0 is 1 MHz and slot 148 is 149 MHz.
        const std::uint64_t slot = frequency / MHz - 1;
        if (i == 0) {
            // The first point may have gone stale behind a status request in flight.
            QVERIFY2(slot < 3, qPrintable(QString::number(slot)));
            position = slot;
            continue;
        }
        gaps.push_back(points[i].at - points[i - 1].at);
        // Distance forward from the last point, going round after 149 MHz; adding Points first
        // keeps the unsigned subtraction from wrapping. From 148 MHz (position 147) to 2 MHz (slot
        // 1) it is (1 + 149 - 147) % 149 = 3, so two points, 149 and 1 MHz, were skipped. The same
        // point again gives 0. A point one place back gives 148 and counts as 147 skipped.
        const std::uint64_t step = (slot + Points - position % Points) % Points;
        QVERIFY2(step != 0, "a point was sent twice");
        position += step;
        skipped += step - 1;
    }
    std::sort(gaps.begin(), gaps.end());
    const Clock::duration span = points.back().at - points.front().at;
    // n points span n - 1 intervals. The lower bound of 1 ms avoids a division by zero.
    const double rate = (points.size() - 1) * 1000.0 / std::max<long long>(1, msOf(span));
    // Needs the sorted order from above. With 199 gaps the index is 199 * 99 / 100 = 197, the
    // second longest.
    const Clock::duration p99 = gaps[std::min(gaps.size() - 1, gaps.size() * 99 / 100)];
    qInfo("10 ms sweep %s: %zu points, %.1f points/s, gaps at the gadget: median %.1f ms, "
          "p99 %.1f ms, %llu points left out",
          hopName(), points.size(), rate,
          std::chrono::duration<double, std::milli>(gaps[gaps.size() / 2]).count(),
          std::chrono::duration<double, std::milli>(p99).count(),
          static_cast<unsigned long long>(skipped));
    // Allows one skipped point for every ten received: 180 points may come with up to 18 left out.
    if (skips == SweepSkips::Few)
        QVERIFY(skipped * 10 <= points.size());
    // The 200 ms are for a point already on its way when the button was clicked.
    QVERIFY(std::none_of(points.begin(), points.end(),
                         [&](const GadgetReport &p) { return p.at > stopped + 200ms; }));
    QVERIFY(!form_->Timer_sweep().isActive());
}

// The generator is unplugged while the window sweeps and polls: "Disconnected", no error
// box, the UI thread keeps turning; dds-ctl, run meanwhile, exits 1 saying so.
void UsbChecks::checkUnplugDuringSweep() {
    dds::test::fillSweepPage(*form_, {"10", "10", "1", "1", "150"});
    widget<QPushButton>(*form_, "Button_sweep_start")->click();
    // Lets the sweep get going, so that the unplug hits a window that is busy sending.
    QTest::qWait(500);

    std::optional<Clock::time_point> disconnected;
    // Notes the moment from within the event loop, the first time the label reads "Disconnected".
    // The optional it writes to is declared before it and so outlives it.
    dds::test::EventLoopGap gap(20ms, [&](Clock::time_point now) {
        if (!disconnected && connectionLine() == "Disconnected")
            disconnected = now;
    });

    std::string error;
    const Clock::time_point unplugged = Clock::now();
    QVERIFY2(gadget_->unplug(&error), error.c_str());
    QTRY_VERIFY_WITH_TIMEOUT(disconnected.has_value(),
                             hop_ == Hop::UsbIp ? UsbIpDisconnectTimeoutMs : ConnectTimeoutMs);
    qInfo("%s: \"Disconnected\" %lld ms after the unplug", hopName(),
          msOf(*disconnected - unplugged));
    QCOMPARE(form_->HidDevice(), nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(device::HidController::runningThreads(), 0, ConnectTimeoutMs);
    // Stopped before dds-ctl is run below: waiting for that process blocks this thread and would
    // count as a gap of the window's.
    gap.stop();
    qInfo("longest event-loop gap over the unplug: %lld ms", gap.longestMs());
    QVERIFY(gap.longest() < 1s);
    QVERIFY(form_->findChildren<QMessageBox *>().isEmpty());
    QVERIFY2(errors_->messages.isEmpty(), qPrintable(errors_->messages.join('\n')));
    widget<QPushButton>(*form_, "Button_sweep_stop")->click();

    const CtlRun run = runCtl({"status"}, CtlLimit);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("no generator found"), qPrintable(run.err));
}

// Plugged in again: the window holds the generator and polls it within two seconds.
void UsbChecks::checkReplug() {
    // Taken before the plug-in, so that polling from before the unplug cannot pass for the
    // reconnect. The window must still be open.
    const std::size_t first = mark();
    Clock::time_point plugged = Clock::now();
    std::string error;
    QVERIFY2(gadget_->plug(&error), error.c_str());
    // Over USB/IP the generator is there for this machine once it is attached again.
    if (hop_ == Hop::UsbIp) {
        // usbipd has kept running since setUp; only the new device has to be bound and attached
        // again, under the bus id it has now.
        QVERIFY2(exportOverUsbip(&error) && attachOverUsbip(&error), error.c_str());
        plugged = Clock::now();
    }
    // Also updates node_, since the new node may have another number; the path comparison further
    // down relies on it.
    QVERIFY2(waitForNode(&error), error.c_str());
    QTRY_COMPARE_WITH_TIMEOUT(connectionLine(), QString("Connected"), ConnectTimeoutMs);
    const auto polled = [&] {
        const auto reports = gadget_->reports();
        // Both iterators come from the one local copy, and the log must still hold at least first
        // entries, or the range would start past its end.
        return std::any_of(reports.begin() + static_cast<std::ptrdiff_t>(first), reports.end(),
                           isStatusRequest);
    };
    QTRY_VERIFY_WITH_TIMEOUT(polled(), StatusTimeoutMs);
    const auto took = Clock::now() - plugged;
    qInfo("%s: the window polls the generator again %lld ms after it was %s", hopName(), msOf(took),
          hop_ == Hop::UsbIp ? "attached" : "plugged in");
    // Tighter than the wait above on purpose of the limit: a poll after 2.5 s ends that wait and
    // is logged with its time, then fails here.
    QVERIFY(took < ReconnectLimit);
    QCOMPARE(form_->HidDevice()->path(), node_);
    // Requests reaching the gadget show one direction only. A change made on its side and seen in
    // the label shows that its answers get back to the window too.
    gadget_->model().setPowerSupply(false);
    QTRY_COMPARE_WITH_TIMEOUT(widget<QLabel>(*form_, "Label_device_power_check")->text(),
                              QString("Attach power source"), StatusTimeoutMs);
    gadget_->model().setPowerSupply(true);
}
