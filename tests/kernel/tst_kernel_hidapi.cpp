// SPDX-License-Identifier: MIT
// The hidapi backend on the real kernel: devices made through uhid, found through hidapi and
// libudev, read and written through their hidraw nodes with the 9-byte framing the rest of
// the program relies on, and seen coming and going on the kernel's own events.

#include "uhid_device.h"
#include "virtual_generator.h"

#include "device/hidapi/hidapi_backend.h"
#include "protocol/report.h"
#include "support/wire_text.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <linux/uhid.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <thread>

using namespace dds;
using namespace dds::kernel_test;
using dds::test::hexReport;
using dds::test::hexText;
using namespace std::chrono_literals;

namespace {

constexpr auto PlugTimeout = 10s;
constexpr int ReadTimeoutMs = 2000;
constexpr int EventTimeoutMs = 2000;
// A generator that comes or goes is noticed within this.
constexpr int HotplugLimitMs = 1000;
constexpr int UdevadmTimeoutMs = 30000;

const std::string GeneratorSerial = "KT-HIDAPI-GEN";
const std::string MouseSerial = "KT-HIDAPI-MOUSE";
const std::string NearMissSerial = "KT-HIDAPI-NEAR";

using Buffer = protocol::Report;

const device::HidDeviceInfo *findPath(const std::vector<device::HidDeviceInfo> &devices,
                                      const std::string &path) {
    const auto it = std::find_if(devices.begin(), devices.end(),
                                 [&](const device::HidDeviceInfo &d) { return d.path == path; });
    return it == devices.end() ? nullptr : &*it;
}

std::string hidrawName(const std::string &node) {
    return node.substr(node.rfind('/') + 1);
}

const QString RulesFolder = "/etc/udev/rules.d/";

// What `udevadm test` says udev would do with a device: the permissions it sets and the
// properties it ends with, less the time stamp.
struct UdevOutcome {
    bool finished = false;
    QString output;
    QStringList facts;
};

UdevOutcome udevTest(const QString &udevadm, const QString &device) {
    UdevOutcome outcome;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(udevadm, {"test", "--action=add", device});
    outcome.finished = process.waitForFinished(UdevadmTimeoutMs);
    if (!outcome.finished)
        process.kill();
    outcome.output = QString::fromLocal8Bit(process.readAll());
    const QRegularExpression property("^[A-Z_]+=");
    for (const QString &line : outcome.output.split('\n')) {
        if ((property.match(line).hasMatch() && !line.startsWith("USEC_INITIALIZED=")) ||
            line.contains("permissions", Qt::CaseInsensitive))
            outcome.facts << line;
    }
    return outcome;
}

} // namespace

class KernelHidapiTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<device::HidConnection> openGenerator() {
        auto opened = backend_.open(generator_->hidrawPath());
        if (!opened) {
            qWarning("open failed: %s", opened.error().c_str());
            return nullptr;
        }
        return std::move(*opened);
    }

    std::size_t rawOutputCount() const { return generator_->rawOutputs().size(); }

    device::HidapiBackend backend_;
    std::unique_ptr<VirtualGenerator> generator_;
    std::unique_ptr<UhidDevice> mouse_;
    std::unique_ptr<UhidDevice> nearMiss_;

private slots:
    void initTestCase() {
        mouse_ = std::make_unique<UhidDevice>(mouseIdentity(MouseSerial));
        nearMiss_ = std::make_unique<UhidDevice>(nearMissIdentity(NearMissSerial));
        generator_ = std::make_unique<VirtualGenerator>(GeneratorSerial);
        QVERIFY2(generator_->openError().empty(), generator_->openError().c_str());
        std::string error;
        QVERIFY2(mouse_->plug(PlugTimeout, &error), error.c_str());
        QVERIFY2(nearMiss_->plug(PlugTimeout, &error), error.c_str());
        QVERIFY2(generator_->plug(&error), error.c_str());
    }

    void enumerationListsGeneratorAmongOthers() {
        const auto devices = backend_.enumerate();
        const auto *generator = findPath(devices, generator_->hidrawPath());
        const auto *mouse = findPath(devices, mouse_->hidrawPath());
        const auto *nearMiss = findPath(devices, nearMiss_->hidrawPath());
        QVERIFY(generator && mouse && nearMiss);

        QCOMPARE(generator->attributes.VendorID, protocol::GeneratorVendorId);
        QCOMPARE(generator->attributes.ProductID, protocol::GeneratorProductId);
        QCOMPARE(generator->serialNumber,
                 std::wstring(GeneratorSerial.begin(), GeneratorSerial.end()));
        QCOMPARE(mouse->attributes.VendorID, std::uint16_t{0x046D});
        QCOMPARE(mouse->attributes.ProductID, std::uint16_t{0xC077});
        QCOMPARE(nearMiss->attributes.VendorID, protocol::GeneratorVendorId);
        QCOMPARE(nearMiss->attributes.ProductID, std::uint16_t{0x05DE});
        // One entry per node, however many collections the device has.
        const auto generators = std::count_if(devices.begin(), devices.end(), [](const auto &d) {
            return d.attributes.VendorID == protocol::GeneratorVendorId &&
                   d.attributes.ProductID == protocol::GeneratorProductId;
        });
        QCOMPARE(generators, 1);
        // With no USB device above it, hidapi knows no release number or manufacturer of a
        // uhid device; the product string is the name given to uhid.
        qInfo().noquote() << "generator as hidapi lists it: release"
                          << QString::number(generator->attributes.VersionNumber, 16)
                          << "manufacturer" << QString::fromStdWString(generator->manufacturer)
                          << "product" << QString::fromStdWString(generator->product);
    }

    void writeArrivesWithReportNumberFirst() {
        auto connection = openGenerator();
        QVERIFY(connection);
        const std::size_t before = rawOutputCount();
        const protocol::OutputReport output = hexReport("00 20 00 DD 0E E9 02 5A 0C");
        QCOMPARE(connection->write(output.data(), output.size()), 9);
        QTRY_COMPARE_WITH_TIMEOUT(rawOutputCount(), before + 1, EventTimeoutMs);

        const UhidOutput raw = generator_->rawOutputs().back();
        QCOMPARE(raw.reportType, std::uint8_t{UHID_OUTPUT_REPORT});
        QCOMPARE(bytesText(raw.bytes), hexText(output));
        // The model is given the 8 bytes behind the report number.
        QTRY_COMPARE_WITH_TIMEOUT(generator_->model().state().frequencyMillihertz,
                                  12'500'000'000ULL, EventTimeoutMs);
        QCOMPARE(generator_->model().state().powerMicrowatts, std::uint16_t{3162});
        QCOMPARE(hexText(generator_->model().wireLog().back().report), hexText(output));
    }

    void readGivesReportNumberFirst() {
        auto connection = openGenerator();
        QVERIFY(connection);
        Buffer buffer{};
        // Nothing asked, nothing to read.
        QCOMPARE(connection->readTimeout(buffer.data(), buffer.size(), 100), 0);

        const Buffer request{};
        QCOMPARE(connection->write(request.data(), request.size()), 9);
        buffer.fill(0xEE);
        QCOMPARE(connection->readTimeout(buffer.data(), buffer.size(), ReadTimeoutMs), 9);
        QCOMPARE(hexText(buffer), hexText(generator_->model().statusReport()));
    }

    // The stand-in gives every open handle a queue of its own; so does hidraw, per file.
    void eachOpenHasItsOwnQueue() {
        auto first = openGenerator();
        auto second = openGenerator();
        QVERIFY(first && second);
        const std::array<std::uint8_t, 8> input{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
        QVERIFY(generator_->device().sendInput(input.data(), input.size()));
        for (auto *connection : {first.get(), second.get()}) {
            Buffer buffer{};
            QCOMPARE(connection->readTimeout(buffer.data(), buffer.size(), ReadTimeoutMs), 9);
            QCOMPARE(hexText(buffer), "00 11 22 33 44 55 66 77 88");
        }
    }

    // A file that is not read keeps the oldest reports and drops what comes once it is full.
    void unreadReportsAreBounded() {
        auto connection = openGenerator();
        QVERIFY(connection);
        constexpr int Sent = 80;
        for (int i = 0; i < Sent; ++i) {
            const std::array<std::uint8_t, 8> input{static_cast<std::uint8_t>(i)};
            QVERIFY(generator_->device().sendInput(input.data(), input.size()));
        }
        int kept = 0;
        Buffer buffer{};
        while (connection->readTimeout(buffer.data(), buffer.size(), 200) == 9) {
            QCOMPARE(int(buffer[1]), kept);
            ++kept;
        }
        qInfo("a hidraw file kept %d of %d unread input reports", kept, Sent);
        QVERIFY(kept > 0 && kept < Sent);
    }

    void unplugEndsBlockedRead() {
        auto reading = openGenerator();
        auto queued = openGenerator();
        QVERIFY(reading && queued);
        // One report waits unread on the second file when the device goes.
        const std::array<std::uint8_t, 8> input{0x42};
        QVERIFY(generator_->device().sendInput(input.data(), input.size()));

        int result = 0;
        auto elapsed = std::chrono::steady_clock::duration{};
        std::thread reader([&] {
            Buffer buffer{};
            const auto start = std::chrono::steady_clock::now();
            // Take the report meant for this file, then wait for the next one.
            reading->readTimeout(buffer.data(), buffer.size(), ReadTimeoutMs);
            result = reading->readTimeout(buffer.data(), buffer.size(), 5000);
            elapsed = std::chrono::steady_clock::now() - start;
        });
        std::this_thread::sleep_for(300ms);
        QVERIFY(generator_->unplug());
        reader.join();
        QCOMPARE(result, -1);
        QVERIFY2(elapsed < 2s, "a blocked read did not end when the device went");

        Buffer buffer{};
        QCOMPARE(queued->readTimeout(buffer.data(), buffer.size(), 100), -1);
        const Buffer request{};
        QCOMPARE(reading->write(request.data(), request.size()), -1);

        std::string error;
        QVERIFY2(generator_->plug(&error), error.c_str());
    }

    void missingNodeFailsToOpen() {
        const auto opened = backend_.open("/dev/hidraw-none");
        QVERIFY(!opened);
        QVERIFY2(opened.error().find("/dev/hidraw-none") != std::string::npos,
                 opened.error().c_str());
    }

    void hotplugSeenOnKernelEvents() {
        int changes = 0;
        backend_.watch([&] { ++changes; });
        // No udev daemon runs here: the monitor must fall back to the kernel's events.
        QCOMPARE(QString::fromStdString(backend_.hotplugSource()), QString("kernel"));

        QVERIFY(generator_->unplug());
        QTRY_VERIFY_WITH_TIMEOUT(changes >= 1, HotplugLimitMs);
        const int afterRemoval = changes;
        std::string error;
        QVERIFY2(generator_->plug(&error), error.c_str());
        QTRY_VERIFY_WITH_TIMEOUT(changes > afterRemoval, HotplugLimitMs);
        QVERIFY(findPath(backend_.enumerate(), generator_->hidrawPath()));
    }

    // The udev rule shipped in packaging/ applies to the generator's node and to no other:
    // what udev would do with a node changes with the rule in place only for the generator.
    void udevRuleMatchesOnlyTheGenerator() {
        const QString udevadm = qEnvironmentVariable("DDS_UDEVADM");
        const QString rule = qEnvironmentVariable("DDS_UDEV_RULE");
        QVERIFY2(!udevadm.isEmpty() && !rule.isEmpty(), "no udevadm or no rule in the guest");
        const QString installed = RulesFolder + rule;
        const QString setAside = installed + ".off";
        QVERIFY(QFile::exists(installed));

        const struct {
            const char *what;
            std::string node;
            bool matches;
        } cases[] = {
            {"generator", generator_->hidrawPath(), true},
            {"mouse", mouse_->hidrawPath(), false},
            {"near miss", nearMiss_->hidrawPath(), false},
        };
        for (const auto &c : cases) {
            const QString device =
                QString::fromStdString("/sys/class/hidraw/" + hidrawName(c.node));
            const UdevOutcome with = udevTest(udevadm, device);
            QVERIFY(QFile::rename(installed, setAside));
            const UdevOutcome without = udevTest(udevadm, device);
            QVERIFY(QFile::rename(setAside, installed));
            QVERIFY2(with.finished && without.finished, c.what);
            const bool matched = with.facts != without.facts;
            if (matched != c.matches) {
                qWarning().noquote() << "udevadm test for the" << c.what << "with the rule:\n"
                                     << with.output << "\nwithout it:\n"
                                     << without.output;
            }
            QVERIFY2(matched == c.matches, c.what);
        }
    }

    void unrelatedDevicesUntouched() {
        for (const UhidDevice *other : {mouse_.get(), nearMiss_.get()}) {
            QVERIFY2(other->outputs().empty(), other->identity().name.c_str());
            QCOMPARE(other->opens(), 0);
        }
    }

    void cleanupTestCase() {
        generator_.reset();
        mouse_.reset();
        nearMiss_.reset();
    }
};

QTEST_GUILESS_MAIN(KernelHidapiTest)
#include "tst_kernel_hidapi.moc"
