#include "app/field_text.h"
#include "app/tform1.h"
#include "control/output_power.h"
#include "control/sweep_rule.h"
#include "entry/field_ranges.h"
#include "entry/number_text.h"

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

void TForm1::sendSweepPoint() {
    const std::int64_t frequency = control::sweepPointFrequency(SweepFrequency);
    const std::int32_t power = control::powerMicrowatts(fieldText(Edit_sweep_power));
    senders_.SendCommand(protocol::CMD_OUTPUT, frequency, power, protocol::WriteClass::SweepPoint);
}

void TForm1::Button_sweep_startClick() {
    setSweepFieldsEnabled(false);

    validateField(Edit_sweep_time, entry::ranges::sweepTime);
    validateField(Edit_sweep_power, entry::ranges::power);
    validateField(Edit_sweep_start, entry::ranges::sweepStart);
    validateField(Edit_sweep_step, entry::ranges::sweepStep);
    validateField(Edit_sweep_stop, entry::ranges::sweepStop);

    setTimerInterval(Timer_sweep, entry::StrToInt(fieldText(Edit_sweep_time)));
    enableTimer(Timer_sweep);

    SweepFrequency = static_cast<double>(entry::StrToFloat(fieldText(Edit_sweep_start)));
    sendSweepPoint();
}

void TForm1::Timer_sweepTimer() {
    // The interval is set by Start only; a tick revalidates without touching it.
    validateField(Edit_sweep_time, entry::ranges::sweepTime);
    validateField(Edit_sweep_power, entry::ranges::power);

    const long double step = entry::StrToFloat(fieldText(Edit_sweep_step));
    const long double stop = entry::StrToFloat(fieldText(Edit_sweep_stop));
    const auto next = control::nextSweepFrequency(SweepFrequency, step, stop);
    SweepFrequency =
        next ? *next : static_cast<double>(entry::StrToFloat(fieldText(Edit_sweep_start)));
    sendSweepPoint();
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
