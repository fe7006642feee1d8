// SPDX-License-Identifier: MIT
#include "app/about_box.h"

#include "device/hid_device.h"
#include "device/wire_log.h"
#include "generator/generator.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QStringList>

namespace {

const QString ProgramName = QStringLiteral("dds-panel");
// The key by which showAboutBox() finds a box it opened earlier.
const QString BoxName = QStringLiteral("AboutBox");

} // namespace

// Collects the lines in a list and joins them at the end, so optional parts can be left out
// without stray line breaks. The empty QString makes the blank line after the licence.
QString aboutText(const dds::generator::Generator &generator) {
    QStringList lines{ProgramName + " " + QStringLiteral(DDS_PANEL_VERSION),
                      QStringLiteral("Control panel for a USB DDS signal generator."),
                      QStringLiteral("MIT licence"), QString()};
    if (const dds::device::HidDevice *held = generator.heldDevice()) {
        lines << "Generator serial: " + generator.serialNumber()
              << "Release: " + generator.deviceRelease()
              << "Maker: " + QString::fromStdWString(held->manufacturer())
              << "Product: " + QString::fromStdWString(held->product());
    } else {
        lines << QStringLiteral("No generator held");
    }
    if (const auto &log = generator.settings().wireLog)
        lines << "Wire log: " + QString::fromStdString(log->path());
    return lines.join('\n');
}

void showAboutBox(QWidget *window, const QString &text) {
    // The open box is looked up among the window's own children on each call, so no pointer is
    // kept that could outlive it.
    auto *box = window->findChild<QMessageBox *>(BoxName, Qt::FindDirectChildrenOnly);
    if (!box) {
        box = new QMessageBox(QMessageBox::Information, "About " + ProgramName, text,
                              QMessageBox::Ok, window);
        box->setObjectName(BoxName);
        // The text carries strings reported by the device and a file path. Under Qt's default
        // format, one that looks like HTML would be rendered as markup.
        box->setTextFormat(Qt::PlainText);
        // A closed box deletes itself, so a later call builds a new one.
        box->setAttribute(Qt::WA_DeleteOnClose);
    }
    box->setText(text);
    box->show();
    // An open box may be hidden behind other windows, where show() alone would change nothing.
    box->raise();
    box->activateWindow();
}
