// SPDX-License-Identifier: MIT
#pragma once

#include "gadget_generator.h"

#include "app/tform1.h"
#include "support/control_cases.h"
#include "support/error_recorder.h"

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <string>

// The 8 bytes of each report that a USB device receives: all but the report number.
QStringList payloadLines(const control_cases::Reports &reports);

// The checks of the generator on the real USB stack, shared by the program that reaches the
// gadget through dummy_hcd and the one that reaches it over USB/IP. Every check runs
// against the bytes the gadget took from its SET_REPORT transfers.
class UsbChecks : public QObject {
public:
    enum class Hop { Local, UsbIp };

    struct CtlRun {
        bool finished = false;
        int exitCode = -1;
        QString out;
        QString err;
        std::chrono::milliseconds took{0};
    };

protected:
    UsbChecks(Hop hop, std::string serial);
    ~UsbChecks() override;

    // Builds the gadget (and over USB/IP, exports and attaches it) and finds its node.
    void setUp();
    void tearDown();

    void checkParentChain();
    void checkList();
    void checkStatusJson();
    void checkUdevRule();

    void openWindow();
    void closeWindow();
    enum class Page { Manual, Presets, Correction, Pll };
    void checkWindowSet(Page page, const char *caseName);
    enum class SweepSkips { Few, Any };
    void checkSweep(SweepSkips skips);
    void checkUnplugDuringSweep();
    void checkReplug();

    CtlRun runCtl(const QStringList &arguments, std::chrono::milliseconds limit) const;
    // Non-status reports the gadget took since the mark, as "20 00 DD ..." lines.
    QStringList commandsSince(std::size_t mark) const;
    std::size_t mark() const { return gadget_->reports().size(); }
    QString connectionLine() const;
    const char *hopName() const;

    const Hop hop_;
    std::unique_ptr<dds::kernel_test::GadgetGenerator> gadget_;
    std::string node_;
    std::unique_ptr<TForm1> form_;
    std::unique_ptr<dds::test::ErrorRecorder> errors_;
    QString wireLogPath_;

private:
    bool startUsbipd(std::string *error);
    bool exportOverUsbip(std::string *error);
    bool attachOverUsbip(std::string *error);
    // Waits for the generator's hidraw node behind the host controller of the hop.
    bool waitForNode(std::string *error);

    QProcess usbipd_;
    std::string busId_;
};
