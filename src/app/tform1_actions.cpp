// SPDX-License-Identifier: MIT
#include "app/about_box.h"
#include "app/exception_display.h"
#include "app/scpi_window_server.h"
#include "app/tform1.h"
#include "app/window_actions.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QStringList>

#include <stdexcept>
#include <utility>
#include <vector>

using namespace dds;

namespace {

// One line of the menu: an action, or a separator (no name).
struct ActionRow {
    const char *name;
    const char *text;
    QKeySequence keys;
    void (TForm1::*run)();
    bool checkable = false;
};

const QString ScpiOffText = QStringLiteral("Serve SCPI on %1");
const QString ScpiOnText = QStringLiteral("Serving SCPI on %1");

// "Label: value", the label said once: "PLL active" under "PLL" is "PLL: active".
QString statusLine(const QString &label, QString value) {
    // The character after the label must be a space or a colon, so a longer word that merely
    // begins with the label is kept whole. For "PLL active" under "PLL", the cut is 3 + 1
    // characters and leaves "active".
    if (value.startsWith(label + ' ') || value.startsWith(label + ':'))
        value = value.mid(label.size() + 1).trimmed();
    return label + ": " + value;
}

} // namespace

void TForm1::bindActions() {
    // Made before the rows, because showScpiState() at the end asks it whether it is listening. It
    // works on the window's generator, so the destructor resets it before the generator goes.
    scpi_ = std::make_unique<ScpiWindowServer>(*generator_, PanelOptions{});
    actions_ = new WindowActions(this);
    // The menu in order.
    const std::vector<ActionRow> rows = {
        {"Action_setup_open", "&Open setup…", QKeySequence::Open, &TForm1::openSetup},
        {"Action_setup_save", "&Save setup…", QKeySequence::Save, &TForm1::saveSetupAs},
        {},
        {"Action_correction_csv_open", "&Load correction table (CSV)…",
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), &TForm1::openCorrectionCsv},
        {"Action_correction_csv_save", "Save correction &table (CSV)…",
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), &TForm1::saveCorrectionCsvAs},
        {"Action_correction_curve", "Correction &curve…",
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G), &TForm1::showCorrectionCurve},
        {"Action_response", "&Frequency response…", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F),
         &TForm1::showResponseView},
        {},
        {"Action_sweep_start", "Start s&weep", QKeySequence(Qt::Key_F5),
         &TForm1::Button_sweep_startClick},
        {"Action_sweep_stop", "Sto&p sweep", QKeySequence(Qt::SHIFT | Qt::Key_F5),
         &TForm1::Button_sweep_stopClick},
        {},
        {"Action_scpi", "", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R), &TForm1::serveScpi,
         true},
        {"Action_status_copy", "&Copy status", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
         &TForm1::copyStatus},
        {},
        {"Action_about", "&About dds-panel", QKeySequence(Qt::Key_F1), &TForm1::showAbout},
    };
    for (const ActionRow &row : rows) {
        // An empty row {} has a null name, which is what marks a separator.
        if (!row.name) {
            actions_->addSeparator();
            continue;
        }
        // The member pointer is copied into the handler, as the rows are gone by the time an
        // action runs. The text is read as UTF-8 because "…" has no place in Latin-1.
        actions_->add({QString::fromLatin1(row.name), QString::fromUtf8(row.text), row.keys,
                       [this, run = row.run] { (this->*run)(); }, row.checkable});
    }
    // Only after the loop: this call and showScpiState() find their actions by object name and use
    // the pointers unchecked.
    followSweepInActions();
    connect(scpi_.get(), &ScpiWindowServer::changed, this, &TForm1::showScpiState);
    showScpiState();
}

// Start and Stop as the page's buttons allow them: Start by the generator's Start rule, Stop
// while a sweep runs, whoever started it.
void TForm1::followSweepInActions() {
    // Both names must match those in the rows of bindActions(); a name changed in one place only
    // gives a null pointer here.
    auto *start = findChild<QAction *>("Action_sweep_start");
    auto *stop = findChild<QAction *>("Action_sweep_stop");
    // The signal tells of later changes only, so the present state is set first.
    start->setEnabled(generator_->sweepStartAllowed());
    connect(generator_.get(), &generator::Generator::sweepStartAllowedChanged, start,
            &QAction::setEnabled);
    // Asks for the state afresh at each signal instead of trusting which one came: when the
    // engine's sweep stops while a response is still running, Stop stays enabled.
    const auto followRunning = [this, stop] {
        stop->setEnabled(generator_->sweepRunning() || responseRunning());
    };
    followRunning();
    // The action is the connection's context object, so the handler, which holds its pointer, is
    // disconnected when the action is destroyed.
    connect(generator_.get(), &generator::Generator::sweepStarted, stop, followRunning);
    connect(generator_.get(), &generator::Generator::sweepPlanStarted, stop, followRunning);
    connect(generator_.get(), &generator::Generator::sweepStopped, stop, followRunning);
}

void TForm1::contextMenuEvent(QContextMenuEvent *event) {
    actions_->popup(event->globalPos());
    // Accepted, so the event does not travel on to a parent widget.
    event->accept();
}

// On when off, off when on; a port that cannot be had goes to the error box.
void TForm1::serveScpi() {
    if (scpi_->isListening()) {
        scpi_->stop();
        return;
    }
    const dds::Outcome<> listening = scpi_->listen();
    // Before the throw, since nothing after it runs: when listening fails, the tick and text still
    // go back to the server's real state.
    showScpiState();
    if (!listening)
        throw std::runtime_error(listening.error());
}

void TForm1::showScpiState() {
    auto *action = findChild<QAction *>("Action_scpi");
    const bool on = scpi_->isListening();
    action->setChecked(on);
    // The same place fills %1 in both texts, so the entry names it before the server is started
    // too.
    action->setText((on ? ScpiOnText : ScpiOffText).arg(scpi_->where()));
    // The local path is mentioned only while the server listens and has one; otherwise the tip is
    // cleared.
    action->setStatusTip(on && !scpi_->localPath().isEmpty()
                             ? "and on " + scpi_->localPath() + " for this user only"
                             : QString());
}

// Built from the labels as the window shows them, so the copy agrees with the screen and asks
// nothing of the generator.
QString TForm1::statusText() const {
    const std::vector<std::pair<QString, const QLabel *>> fields = {
        {Label_info_freq_label->text(), Label_info_freq},
        {Label_info_power_label->text(), Label_info_power},
        {"Clock source", Label_info_clk_src},
        {"Control", Label_info_control},
        {"PLL", Label_info_PLL},
        {"Charge pump current", Label_info_char_pump},
        {"Power correction", Label_info_power_corr},
        {"Connection", Label_device_conn_check},
    };
    QStringList lines;
    for (const auto &[label, field] : fields)
        lines << statusLine(label, field->text());
    // Left out when empty, where the other lines are written whatever their text.
    if (!Label_device_power_check->text().isEmpty())
        lines << statusLine("Power supply", Label_device_power_check->text());
    // join() puts breaks only between lines; the last one gets its own here.
    return lines.join('\n') + '\n';
}

void TForm1::copyStatus() {
    QGuiApplication::clipboard()->setText(statusText());
}

void TForm1::showAbout() {
    showAboutBox(this, aboutText(*generator_));
}
