// SPDX-License-Identifier: MIT
#include "app/field_text.h"
#include "app/tform1.h"
#include "control/sweep_page.h"

#include <QTimer>

using namespace dds;

// QTimer restarts on every setInterval() and start(); a sweep restarted while running must
// keep its rhythm, so both act only on a change.
void TForm1::setTimerInterval(QTimer *timer, int milliseconds) {
    if (timer->interval() != milliseconds)
        timer->setInterval(milliseconds);
}

void TForm1::enableTimer(QTimer *timer) {
    if (!timer->isActive())
        timer->start();
}

void TForm1::setSweepFieldsEnabled(bool enabled) {
    for (QLineEdit *field :
         {Edit_sweep_time, Edit_sweep_power, Edit_sweep_start, Edit_sweep_step, Edit_sweep_stop})
        field->setEnabled(enabled);
}

control::SweepInputs TForm1::sweepInputs() const {
    return {fieldText(Edit_sweep_time), fieldText(Edit_sweep_power), fieldText(Edit_sweep_start),
            fieldText(Edit_sweep_step), fieldText(Edit_sweep_stop)};
}

void TForm1::writeSweepFields(const control::SweepFields &fields) {
    writeBack(Edit_sweep_time, fields.time);
    writeBack(Edit_sweep_power, fields.power);
    writeBack(Edit_sweep_start, fields.start);
    writeBack(Edit_sweep_step, fields.step);
    writeBack(Edit_sweep_stop, fields.stop);
}

void TForm1::sendSweepPoint(const std::optional<control::SweepPoint> &point) {
    if (!point)
        return;
    SweepFrequency = point->frequency;
    senders_.submit(point->report, protocol::WriteClass::SweepPoint);
}

void TForm1::Button_sweep_startClick() {
    setSweepFieldsEnabled(false);
    const auto result = control::sweepStart(sweepInputs());
    writeSweepFields(result.fields);
    if (result.interval) {
        setTimerInterval(Timer_sweep, *result.interval);
        enableTimer(Timer_sweep);
    }
    sendSweepPoint(result.point);
    raisePageError(result.error);
}

void TForm1::Timer_sweepTimer() {
    const auto result = control::sweepTick(SweepFrequency, sweepInputs());
    writeSweepFields(result.fields);
    sendSweepPoint(result.point);
    raisePageError(result.error);
}

void TForm1::Button_sweep_stopClick() {
    StopSweep();
}

void TForm1::StopSweep() {
    Timer_sweep->stop();
    // A point still queued for a slow device would otherwise land after Stop.
    senders_.dropPendingSweepPoints();
    setSweepFieldsEnabled(true);
}
