// SPDX-License-Identifier: MIT
#pragma once

#include "app/window_views.h"
#include "control/page_result.h"
#include "control/sweep_page.h"
#include "device/hid_device.h"
#include "generator/generator.h"
#include "protocol/report.h"
#include "setup/setup.h"
#include "ui_tform1.h"

#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

class QAction;
class QContextMenuEvent;
class QDragEnterEvent;
class QDropEvent;
class QGroupBox;
class QLabel;
class ResponseWindow;
class ScpiWindowServer;
class WindowActions;
class SweepDisplay;

// Acknowledge bit of the last status report in which it changed. Program-wide, not reset
// when a generator comes or goes.
extern std::uint8_t LastAckBit;

// The control panel's one window. The controls come from tform1.ui and keep their names
// (their object names too, by which tests find them); each handler reads its controls, asks
// control/ or status/ what to send or show, writes the texts back and hands the page's
// result to the window's generator::Generator, which holds the HID controller, the
// generator, its status poll and the sweep. Each page's file reads its page's inputs and
// shows given ones; the setup files go through those.
class TForm1 : public QWidget, private Ui::TForm1 {
    Q_OBJECT
    // Declared first: the window's views and handlers use it until the last.
    std::unique_ptr<dds::generator::Generator> generator_;

public:
    explicit TForm1(std::unique_ptr<dds::device::HidBackend> backend,
                    dds::generator::GeneratorSettings settings = {}, QWidget *parent = nullptr);
    ~TForm1() override;

    dds::generator::Generator &generator() { return *generator_; }

    // Components that are not shown: views on the generator's HID controller, status poll
    // and sweep (window_views.h).
    HidControllerView HIDCtl() { return HidControllerView(*generator_); }
    StatusTimerView Timer_device_read() { return StatusTimerView(*generator_); }
    SweepTimerView Timer_sweep() const { return SweepTimerView(*generator_); }

    // The generator currently checked out, or none.
    dds::device::HidDevice *HidDevice() const { return generator_->heldDevice(); }
    // The sweep's current point in MHz: the last one sent, 0 before the first start.
    double SweepFrequency() const { return generator_->sweepFrequency(); }

    // Start-up and shutdown.
    void FormCreate();
    void FormDestroy();
    void HidePages(std::uint8_t flag);

    // Status monitor.
    void Timer_device_readTimer();
    void OnDeviceData(const dds::protocol::StatusReport &report);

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
    // Selects item `index` of a radio group; an index it has no item for changes nothing.
    static void setItemIndex(QGroupBox *radioGroup, int index);

    // Setups (tform1_setup.cpp): Ctrl+S saves every page's fields, Ctrl+O (or a file dropped
    // on the window) fills the fields of the pages in a file and sends nothing; on the Power
    // correction page a dropped CSV fills the table; Ctrl+Shift+O reads the table and
    // Ctrl+Shift+S writes it. Failures go to the error box and change nothing.
    void saveSetupFile(const QString &path);
    void openSetupFile(const QString &path);
    void openCorrectionCsvFile(const QString &path);
    void saveCorrectionCsvFile(const QString &path);

    // The window's SCPI server (scpi_window_server.h): --scpi starts it as the window opens,
    // the context menu starts and stops it (tform1_actions.cpp).
    ScpiWindowServer &scpiServer() { return *scpi_; }
    // Opens the Power correction page's values as a curve in a window of its own, or raises
    // it (tform1_curve.cpp); the curve follows the fields as they are edited.
    void showCorrectionCurve();
    // Opens the frequency response view, or raises it (tform1_response.cpp): the generator
    // and a detector as a scalar network analyser.
    void showResponseView();
    // A response is being measured (or its detector opened); the Sweep page shows it as a
    // sweep of kind "response".
    bool responseRunning() const;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    // The window's actions (tform1_actions.cpp), wherever the right button is pressed.
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void bindEvents();
    // Hands a page's result to the generator (the page's rule about the sweep and the poll,
    // then its reports in order), then raises its error, if any, as the exception the error
    // box shows: the reports before the error go out, nothing after it.
    void submitPage(const dds::control::PageResult &result);
    static void raisePageError(const std::optional<std::string> &error);

    // Each page's inputs as its fields hold them, and given inputs shown in its fields as
    // typed (a setup opened), in the page's own file.
    // Manual page (tform1_manual.cpp): the unit list's selection follows its typed text.
    dds::control::ManualInputs manualInputs() const;
    void showManual(const dds::control::ManualInputs &inputs);
    void followUnitText(const QString &text);

    // Sweep page (tform1_sweep.cpp): its fields show what a running sweep runs from.
    dds::control::SweepInputs sweepInputs() const;
    void showSweep(const dds::control::SweepInputs &inputs);
    void bindSweepEvents();
    void setSweepFieldsEnabled(bool enabled);
    void writeSweepFields(const dds::control::SweepFields &fields);
    void showSweepFields(const dds::control::SweepInputs &fields);

    // Presets page (tform1_presets.cpp).
    dds::control::PresetsInputs presetsInputs();
    void showPresets(const dds::control::PresetsInputs &inputs);
    std::array<std::pair<QLineEdit *, QLineEdit *>, dds::protocol::PresetCount> presetFields();

    // Power correction page (tform1_correction.cpp); a CSV table fills the twelve values.
    using CorrectionTable = std::array<std::string, dds::control::CorrectionFieldCount>;
    dds::control::CorrectionInputs correctionInputs();
    void showCorrection(const dds::control::CorrectionInputs &inputs);
    void showCorrectionTable(const CorrectionTable &values);
    std::array<QLineEdit *, dds::control::CorrectionFieldCount> correctionFields();

    // PLL page (tform1_pll.cpp).
    dds::control::PllInputs pllInputs() const;
    void showPll(const dds::control::PllInputs &inputs);

    // Setups (tform1_setup.cpp).
    void bindSetupEvents();
    void saveSetupAs();
    void openSetup();
    void saveCorrectionCsvAs();
    void openCorrectionCsv();
    dds::setup::Setup currentSetup();

    // Tuning by the digit (tform1_tuning.cpp): the Manual page's frequency and power.
    void bindTuningEvents();
    // The context menu and the actions it lists, each with its shortcut (tform1_actions.cpp).
    void bindActions();
    void followSweepInActions();
    void serveScpi();
    void showScpiState();
    void copyStatus();
    QString statusText() const;
    void showAbout();
    std::unique_ptr<ScpiWindowServer> scpi_;
    WindowActions *actions_ = nullptr;

    // The response view (tform1_response.cpp). Whatever would put other reports between a
    // run's points stops the run first: the Sweep page's Start and Stop, the Set of the
    // Manual, Presets and Power correction pages; tuning by the digit sends nothing meanwhile.
    void stopResponse(const QString &why);
    void showResponseRunning(bool running);
    ResponseWindow *response_ = nullptr;

    // Connection (tform1_connection.cpp).
    void bindConnectionEvents();
    void showConnection(bool connected, const QString &text);
    void warnOpenFailure(const QString &error);
    // Why no generator is held, for the connection line's tooltip; empty when none is there.
    QString connectionProblem() const;
    // Writes a label and sizes it to its text, as the layout's auto-sized labels are.
    static void setLabel(QLabel *label, const std::string &text);

    // Below the Sweep page's groups: the running sweep (tform1_sweep.cpp).
    SweepDisplay *sweepDisplay_ = nullptr;

    // HidePages flags: the generator is usable (0) or not (1).
    static constexpr std::uint8_t PagesUsable = 0;
    static constexpr std::uint8_t PagesUnusable = 1;
};
