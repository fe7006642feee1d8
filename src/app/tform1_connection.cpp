// SPDX-License-Identifier: MIT
#include "app/tform1.h"

#include "app/exception_display.h"

#include <QCoreApplication>
#include <QMessageBox>

using namespace dds;

// Routes three generator signals to the window: a change of connection redraws the connection line
// and the pages, a failed open raises a warning, and a status report goes to OnDeviceData. Each
// handler runs its work inside runGuarded. While nothing is connected, the line's tooltip comes
// from the outcome of the generator's last take, which is read at the moment the change is shown.
void TForm1::bindConnectionEvents() {
    connect(generator_.get(), &generator::Generator::connectionChanged, this,
            [this](bool connected, const QString &text) {
                runGuarded([&] { showConnection(connected, text); });
            });
    connect(generator_.get(), &generator::Generator::openFailed, this,
            [this](const QString &, const QString &error) {
                runGuarded([&] { warnOpenFailure(error); });
            });
    connect(generator_.get(), &generator::Generator::statusReceived, this,
            [this](const protocol::StatusReport &report) {
                runGuarded([&] { OnDeviceData(report); });
            });
}

// After every device change: the connection line, and the pages with it.
void TForm1::showConnection(bool connected, const QString &text) {
    setLabel(Label_device_conn_check, text.toStdString());
    if (connected) {
        Label_device_conn_check->setToolTip(generator_->description());
        HidePages(PagesUsable);
        return;
    }
    // The power text came from the reports of a device that is no longer connected, so it is
    // cleared.
    setLabel(Label_device_power_check, "");
    Label_device_conn_check->setToolTip(connectionProblem());
    HidePages(PagesUnusable);
}

// An empty result means there is nothing to explain: the take succeeded, or no generator was found
// and no serial was asked for. The two-argument arg() fills both places in one pass, so a "%2"
// inside the name is not replaced in turn.
QString TForm1::connectionProblem() const {
    const generator::TakeOutcome &take = generator_->lastTake();
    switch (take.kind) {
    case generator::TakeOutcome::Kind::Busy:
        return QStringLiteral("Generator %1 is in use by %2.").arg(take.name, take.holder);
    case generator::TakeOutcome::Kind::CannotOpen:
        return take.error;
    case generator::TakeOutcome::Kind::NoGenerator:
        if (!generator_->settings().serial.isEmpty())
            return QStringLiteral("No generator with serial %1 is attached.")
                .arg(generator_->settings().serial);
        break;
    case generator::TakeOutcome::Kind::Taken:
        break;
    }
    return {};
}

// A generator that is there but cannot be opened (usually missing permissions) is named on
// the connection line's tooltip and once in a warning that does not block device events.
void TForm1::warnOpenFailure(const QString &error) {
    // On the heap because show() returns at once and the box outlives this call; closing it
    // deletes it, and so does the window as its parent.
    auto *box =
        new QMessageBox(QMessageBox::Warning, QCoreApplication::applicationName(),
                        "A DDS generator is attached but cannot be opened.", QMessageBox::Ok, this);
    box->setInformativeText(error);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}
