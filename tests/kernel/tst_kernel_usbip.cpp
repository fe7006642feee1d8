// SPDX-License-Identifier: MIT
// The gadget generator of tst_kernel_usb on another machine: exported by usbip-host and
// usbipd, attached through vhci_hcd over the loopback network, and driven through the
// attached copy: the Sets, status, a sweep and an unplug, as over plain USB.

#include "usb_checks.h"

#include <QTest>

class KernelUsbIpTest : public UsbChecks {
    Q_OBJECT

public:
    KernelUsbIpTest() : UsbChecks(Hop::UsbIp, "KT-USBIP-GEN") {}

private slots:
    void initTestCase() { setUp(); }
    void hidrawParentIsTheAttachedGenerator() { checkParentChain(); }
    void listShowsTheUsbStrings() { checkList(); }
    void statusJsonIsWhatTheGadgetReports() { checkStatusJson(); }
    void windowConnects() { openWindow(); }

    void setArrivesByteForByte_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("name");
        const auto row = [](Page page, const char *name) {
            QTest::newRow(name) << static_cast<int>(page) << QString(name);
        };
        row(Page::Manual, "front panel, external, fallbacks");
        row(Page::Manual, "12.5 MHz, 5 dBm");
        row(Page::Presets, "bounds and fractions");
        row(Page::Correction, "initial texts, correction on");
        row(Page::Pll, "20 x, 125 uA, 320 MHz");
    }
    void setArrivesByteForByte() {
        QFETCH(int, page);
        QFETCH(QString, name);
        checkWindowSet(static_cast<Page>(page), qPrintable(name));
    }

    // The network hop costs points, which the sweep leaves out rather than sending late:
    // the order holds, the figures tell the cost.
    void sweepArrivesInOrder() { checkSweep(SweepSkips::Any); }
    void unplugDuringSweep() { checkUnplugDuringSweep(); }
    void replugIsTakenBackWithinTwoSeconds() { checkReplug(); }
    void cleanupTestCase() { tearDown(); }
};

QTEST_MAIN(KernelUsbIpTest)
#include "tst_kernel_usbip.moc"
