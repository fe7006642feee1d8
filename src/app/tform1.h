// SPDX-License-Identifier: MIT
#pragma once

#include "control/page_result.h"
#include "control/sweep_page.h"
#include "device/generator_lock.h"
#include "device/hid_controller.h"
#include "protocol/senders.h"
#include "ui_tform1.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

class QTimer;
class QGroupBox;
class QLabel;

// Acknowledge bit of the last status report in which it changed. Program-wide, not reset
// when a generator comes or goes.
extern std::uint8_t LastAckBit;

// The control panel's one window. The controls come from tform1.ui and keep its names;
// each handler reads its controls, asks control/ or status/ what to send or show, writes
// the texts back and sends through the senders.
class TForm1 : public QWidget, public Ui::TForm1 {
    Q_OBJECT
public:
    explicit TForm1(std::unique_ptr<dds::device::HidBackend> backend, QWidget *parent = nullptr);
    ~TForm1() override;

    // Components that are not shown.
    dds::device::HidController *HIDCtl = nullptr;
    QTimer *Timer_device_read = nullptr;
    QTimer *Timer_sweep = nullptr;

    // The generator currently checked out, or none.
    dds::device::HidDevice *HidDevice = nullptr;
    // The sweep's current point in MHz.
    double SweepFrequency = 0;

    // Start-up and shutdown.
    void FormCreate();
    void FormDestroy();
    void HidePages(std::uint8_t flag);

    // Connection.
    bool HIDCtlEnumerate(dds::device::HidDevice &device, int index);
    void HIDCtlDeviceChange();
    // Which generator to hold: the one with this serial, the first one found when empty.
    // With a program name the window also locks the generator it holds against other
    // programs, as dds-ctl does (main() does; the tests that drive the window do not). Set
    // before the first device change.
    void setGeneratorChoice(const QString &serial, const QString &lockAs);

    // Status monitor.
    void Timer_device_readTimer();
    void OnDeviceData(dds::device::HidDevice &device, std::uint8_t reportId,
                      const std::uint8_t *data, std::uint16_t size);

    // Generator control.
    void Button_man_setClick();
    void RadioGroup_controlClick();
    void Button_sweep_startClick();
    void Timer_sweepTimer();
    void Button_sweep_stopClick();
    void StopSweep();
    void Button_presets_setClick();
    void Button_corr_setClick();
    void Button_PLL_setClick();

    // Selected item of a radio group (a group box of radio buttons), -1 when none.
    static int itemIndex(const QGroupBox *radioGroup);

    // Timers keep running undisturbed when given the interval they have or switched on
    // while on (QTimer would restart).
    static void setTimerInterval(QTimer *timer, int milliseconds);
    static void enableTimer(QTimer *timer);

private:
    void bindEvents();
    // Restarts the status poll: a fresh 500 ms period.
    void restartStatusPoll();
    // Sends a page's reports in order, then raises its error, if any, as the exception the
    // error box shows: the reports before the error go out, nothing after it.
    void submitPage(const dds::control::PageResult &result);
    static void raisePageError(const std::optional<std::string> &error);

    // Manual page (tform1_manual.cpp): the unit list's selection follows its typed text.
    void followUnitText(const QString &text);

    // Sweep page (tform1_sweep.cpp).
    void setSweepFieldsEnabled(bool enabled);
    dds::control::SweepInputs sweepInputs() const;
    void writeSweepFields(const dds::control::SweepFields &fields);
    // Makes the point the current one and sends it (nothing without a point).
    void sendSweepPoint(const std::optional<dds::control::SweepPoint> &point);

    // Connection (tform1_connection.cpp).
    void bindDeviceEvents();
    void noteOpenFailure(const std::string &path, const std::string &error);
    // Writes a label and sizes it to its text, as the layout's auto-sized labels are.
    static void setLabel(QLabel *label, const std::string &text);

    // HidePages flags: the generator is usable (0) or not (1).
    static constexpr std::uint8_t PagesUsable = 0;
    static constexpr std::uint8_t PagesUnusable = 1;

    dds::protocol::Senders senders_;
    // Paths offered by the running enumeration.
    std::set<std::string> offeredPaths_;
    // Generators that could not be opened and whose user has been told so.
    std::set<std::string> reportedOpenFailures_;
    // Why the running enumeration could not open a generator, empty when it could.
    QString openFailure_;

    // Generator choice and lock (tform1_generator_choice.cpp).
    bool isChosenGenerator(const dds::device::HidDevice &device) const;
    // Takes the lock of the generator about to be checked out, or keeps it when it is that
    // generator's already; false, with the reason in openFailure_, when another program
    // holds it.
    bool lockGenerator(const dds::device::HidDevice &device);
    // After an enumeration that left no generator held.
    void releaseGeneratorLock();
    QString wantedSerial_;
    QString lockAs_;
    std::unique_ptr<dds::device::GeneratorLock> generatorLock_;
    std::string lockedFile_;
    // While another program holds the generator, the window looks again every second.
    QTimer *lockRetry_ = nullptr;
};
