// SPDX-License-Identifier: MIT
#include "app/exception_display.h"
#include "app/response_window.h"
#include "app/sweep_display.h"
#include "app/tform1.h"
#include "control/sweep_outline.h"

#include <QAction>

using namespace dds;

namespace {

// What the Sweep page says runs while a response is measured.
const std::string ResponseKind = "response";

} // namespace

void TForm1::showResponseView() {
    if (!response_) {
        // The window's own: closing it hides it (and stops a run), the form's end ends it.
        response_ = new ResponseWindow(*generator_, this);
        connect(response_, &ResponseWindow::runningChanged, this,
                [this](bool running) { runGuarded([&] { showResponseRunning(running); }); });
        connect(response_, &ResponseWindow::runStarted, this,
                [this](const std::vector<control::PlannedPoint> &plan) {
                    control::SweepPlan sweep;
                    sweep.cycle = plan;
                    sweep.runs = 1;
                    sweep.kind = ResponseKind;
                    sweepDisplay_->follow(control::outlineOf(sweep));
                });
        connect(response_, &ResponseWindow::pointSent, this,
                [this](const control::PlannedPoint &point, qsizetype index) {
                    sweepDisplay_->followPoint(
                        {point.millihertz, point.microwatts, index + 1, index, 0});
                });
    }
    response_->show();
    response_->raise();
    response_->activateWindow();
}

bool TForm1::responseRunning() const {
    return response_ && response_->running();
}

void TForm1::stopResponse(const QString &why) {
    if (responseRunning())
        response_->stop(why);
}

// The run is a sweep as the Sweep page sees it: its fields disabled, its display following
// the run's points, its Stop ending it. After the run the page shows what the generator
// runs, if anything.
void TForm1::showResponseRunning(bool running) {
    const bool sweeping = generator_->sweepRunning();
    if (running) {
        setSweepFieldsEnabled(false);
    } else {
        sweepDisplay_->followEnded();
        if (!sweeping)
            setSweepFieldsEnabled(true);
    }
    if (auto *stop = findChild<QAction *>("Action_sweep_stop"))
        stop->setEnabled(sweeping || running);
}
