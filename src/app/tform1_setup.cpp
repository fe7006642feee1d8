// SPDX-License-Identifier: MIT
#include "app/exception_display.h"
#include "app/field_text.h"
#include "app/tform1.h"
#include "setup/correction_csv.h"
#include "setup/setup_file.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QKeySequence>
#include <QMimeData>
#include <QRadioButton>
#include <QShortcut>

#include <array>
#include <stdexcept>
#include <utility>

using namespace dds;

namespace {

const QString SetupFilter = QStringLiteral("Setups (*.json);;All files (*)");
const QString CsvFilter = QStringLiteral("CSV tables (*.csv);;All files (*)");

void setItem(QGroupBox *radioGroup, int index) {
    const QList<QRadioButton *> items =
        radioGroup->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly);
    if (index >= 0 && index < items.size())
        items[index]->setChecked(true);
}

void setText(QLineEdit *field, const std::string &text) {
    field->setText(QString::fromStdString(text));
}

// A failure goes to the error box, as every handler's does; nothing was changed.
[[noreturn]] void fail(const std::string &error) {
    throw std::runtime_error(error);
}

} // namespace

void TForm1::bindSetupEvents() {
    setAcceptDrops(true);
    const auto shortcut = [this](const QKeySequence &keys, void (TForm1::*handler)()) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this,
                [this, handler] { runGuarded([&] { (this->*handler)(); }); });
    };
    shortcut(QKeySequence::Save, &TForm1::saveSetupAs);
    shortcut(QKeySequence::Open, &TForm1::openSetup);
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), &TForm1::saveCorrectionCsvAs);
}

std::array<std::pair<QLineEdit *, QLineEdit *>, protocol::PresetCount> TForm1::presetFields() {
    return {{
        {Edit_presets_1_freq, Edit_presets_1_power},
        {Edit_presets_2_freq, Edit_presets_2_power},
        {Edit_presets_3_freq, Edit_presets_3_power},
        {Edit_presets_4_freq, Edit_presets_4_power},
    }};
}

std::array<QLineEdit *, control::CorrectionFieldCount> TForm1::correctionFields() {
    return {
        Edit_corr_010, Edit_corr_020, Edit_corr_030, Edit_corr_040, Edit_corr_050, Edit_corr_060,
        Edit_corr_070, Edit_corr_080, Edit_corr_090, Edit_corr_100, Edit_corr_110, Edit_corr_120,
    };
}

setup::Setup TForm1::currentSetup() {
    setup::Setup taken;
    taken.manual = manualInputs();
    taken.sweep = setup::SweepSetup{sweepInputs(), std::nullopt};
    taken.presets = presetsInputs();
    taken.correction = correctionInputs();
    taken.pll = control::PllInputs{ComboBox_mult->currentIndex(),
                                   ComboBox_pump_curr->currentIndex(), itemIndex(RadioGroup_PLL)};
    return taken;
}

void TForm1::saveSetupFile(const QString &path) {
    if (const dds::Outcome<> saved = setup::saveSetup(path, currentSetup()); !saved)
        fail(saved.error());
}

// Fills the fields of the pages in the file and sends nothing: the user presses each page's
// Set, as always. A file that cannot be read, or any value the pages would not take, changes
// no field.
void TForm1::openSetupFile(const QString &path) {
    const dds::Result<setup::Setup> loaded = setup::loadSetup(path);
    if (!loaded)
        fail(loaded.error());
    if (const auto &manual = loaded->manual) {
        setText(Edit_man_freq, manual->frequency);
        ComboBox_man_unit->setCurrentIndex(manual->unitItem);
        setText(Edit_man_power, manual->power);
        setItem(RadioGroup_clk_src, manual->clockSourceItem);
        setItem(RadioGroup_control, manual->controlItem);
    }
    // A running sweep keeps showing what it runs from.
    if (loaded->sweep && !Timer_sweep->isActive()) {
        const control::SweepInputs &fields = loaded->sweep->fields;
        setText(Edit_sweep_time, fields.time);
        setText(Edit_sweep_power, fields.power);
        setText(Edit_sweep_start, fields.start);
        setText(Edit_sweep_step, fields.step);
        setText(Edit_sweep_stop, fields.stop);
    }
    if (const auto &presets = loaded->presets) {
        const auto edits = presetFields();
        for (std::size_t i = 0; i < edits.size(); ++i) {
            setText(edits[i].first, presets->presets[i].frequency);
            setText(edits[i].second, presets->presets[i].power);
        }
    }
    if (const auto &correction = loaded->correction) {
        const auto edits = correctionFields();
        for (std::size_t i = 0; i < edits.size(); ++i)
            setText(edits[i], correction->values[i]);
        CheckBox_corr->setChecked(correction->correctionOn);
    }
    if (const auto &pll = loaded->pll) {
        ComboBox_mult->setCurrentIndex(pll->multiplierItem);
        ComboBox_pump_curr->setCurrentIndex(pll->pumpItem);
        setItem(RadioGroup_PLL, pll->sampleClockItem);
    }
}

void TForm1::openCorrectionCsvFile(const QString &path) {
    QFile file(path);
    if (file.size() > static_cast<qint64>(setup::MaxCorrectionCsvBytes))
        fail(path.toStdString() + ": not a correction table (too large)");
    if (!file.open(QIODevice::ReadOnly))
        fail("cannot read " + path.toStdString() + ": " + file.errorString().toStdString());
    const QByteArray bytes = file.read(static_cast<qint64>(setup::MaxCorrectionCsvBytes) + 1);
    const dds::Result<setup::CorrectionValues> table = setup::readCorrectionCsv(
        std::string_view(bytes.constData(), bytes.size()), path.toStdString());
    if (!table)
        fail(table.error());
    const auto edits = correctionFields();
    for (std::size_t i = 0; i < edits.size(); ++i)
        setText(edits[i], (*table)[i]);
}

void TForm1::saveCorrectionCsvFile(const QString &path) {
    QFile file(path);
    const std::string text = setup::writeCorrectionCsv(correctionInputs());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !file.flush())
        fail("cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
}

void TForm1::saveSetupAs() {
    const QString path = QFileDialog::getSaveFileName(this, "Save setup", {}, SetupFilter);
    if (!path.isEmpty())
        saveSetupFile(path);
}

void TForm1::openSetup() {
    const QString path = QFileDialog::getOpenFileName(this, "Open setup", {}, SetupFilter);
    if (!path.isEmpty())
        openSetupFile(path);
}

void TForm1::saveCorrectionCsvAs() {
    // The table's own shortcut, on its own page.
    if (PageControl1->currentWidget() != Corr)
        return;
    const QString path = QFileDialog::getSaveFileName(this, "Save correction table", {}, CsvFilter);
    if (!path.isEmpty())
        saveCorrectionCsvFile(path);
}

void TForm1::dragEnterEvent(QDragEnterEvent *event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() == 1 && urls.front().isLocalFile())
        event->acceptProposedAction();
}

// A dropped file opens as a setup; a CSV dropped on the Power correction page fills its
// table.
void TForm1::dropEvent(QDropEvent *event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile())
        return;
    event->acceptProposedAction();
    const QString path = urls.front().toLocalFile();
    runGuarded([&] {
        if (PageControl1->currentWidget() == Corr &&
            path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
            openCorrectionCsvFile(path);
        else
            openSetupFile(path);
    });
}
