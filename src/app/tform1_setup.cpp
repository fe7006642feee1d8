// SPDX-License-Identifier: MIT
#include "app/exception_display.h"
#include "app/field_text.h"
#include "app/tform1.h"
#include "setup/correction_csv.h"
#include "setup/setup_file.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QMimeData>

#include <stdexcept>

using namespace dds;

namespace {

// Saves and opens the window's settings as a setup file and the correction table as CSV, started
// by shortcut or by dropping a file. Saving gathers the pages' inputs into one setup::Setup;
// opening writes values into the fields only. The handlers just find a path and pass it to the
// methods that do the file work, which throw through fail() when something goes wrong.
// presetFields() and correctionFields() tie each index to an edit field, here and in the pages'
// Set handlers.
const QString SetupFilter = QStringLiteral("Setups (*.json);;All files (*)");
const QString CsvFilter = QStringLiteral("CSV tables (*.csv);;All files (*)");

// A failure goes to the error box, as every handler's does; nothing was changed.
[[noreturn]] void fail(const std::string &error) {
    throw std::runtime_error(error);
}

} // namespace

// Their shortcuts are the window's actions (tform1_actions.cpp).
void TForm1::bindSetupEvents() {
    setAcceptDrops(true);
}

setup::Setup TForm1::currentSetup() {
    setup::Setup taken;
    taken.manual = manualInputs();
    taken.sweep = setup::SweepSetup{sweepInputs(), std::nullopt};
    taken.presets = presetsInputs();
    taken.correction = correctionInputs();
    taken.pll = pllInputs();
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
    if (loaded->manual)
        showManual(*loaded->manual);
    // A running sweep keeps showing what it runs from.
    if (loaded->sweep && !generator_->sweepRunning())
        showSweep(loaded->sweep->fields);
    if (loaded->presets)
        showPresets(*loaded->presets);
    if (loaded->correction)
        showCorrection(*loaded->correction);
    if (loaded->pll)
        showPll(*loaded->pll);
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
    showCorrectionTable(*table);
}

// The text is built before the file is opened, because Truncate empties an existing file at once.
// QFile buffers what is written, so an error such as a full disk may show only at flush(), which
// is why that result counts too.
void TForm1::saveCorrectionCsvFile(const QString &path) {
    QFile file(path);
    const std::string text = setup::writeCorrectionCsv(correctionInputs());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !file.flush())
        fail("cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
}

// A cancelled dialog gives an empty path, and then nothing is written.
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
    const QString path = QFileDialog::getSaveFileName(this, "Save correction table", {}, CsvFilter);
    if (!path.isEmpty())
        saveCorrectionCsvFile(path);
}

// The table fills its page's fields, and the page is shown to say so.
void TForm1::openCorrectionCsv() {
    const QString path = QFileDialog::getOpenFileName(this, "Load correction table", {}, CsvFilter);
    if (path.isEmpty())
        return;
    openCorrectionCsvFile(path);
    PageControl1->setCurrentWidget(Corr);
}

// Accepts a single local file, whatever its type; without acceptance here Qt would not deliver the
// drop. What the file holds is checked only when it is opened.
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
    // Both conditions must hold for a table: "levels.CSV" fills it on the correction page, but on
    // another page it is read as a setup and goes through that reader's checks.
    runGuarded([&] {
        if (PageControl1->currentWidget() == Corr &&
            path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
            openCorrectionCsvFile(path);
        else
            openSetupFile(path);
    });
}
