// SPDX-License-Identifier: MIT
#include "app/scpi_window_instrument.h"

#include "app/tform1.h"
#include "device/hid_device.h"
#include "protocol/report_codec.h"

#include <QString>
#include <QTimer>

#include <algorithm>
#include <exception>

using namespace dds;

ScpiWindowInstrument::ScpiWindowInstrument(TForm1 &form, QObject *parent)
    : QObject(parent), form_(form) {
    // The window reads each report from the device; this reads the copy the event carries.
    connect(form_.HIDCtl, &device::HidController::OnDeviceData, this,
            [this](device::HidDevice &device, std::uint8_t reportId, const std::uint8_t *data,
                   std::uint16_t size) {
                if (&device != form_.HidDevice || size + 1U != protocol::ReportSize)
                    return;
                protocol::StatusReport report{};
                report[0] = reportId;
                std::copy(data, data + size, report.begin() + 1);
                status_ = protocol::decodeStatus(report);
                statusFrom_ = &device;
            });
    connect(form_.HIDCtl, &device::HidController::OnDeviceChange, this, [this] {
        if (form_.HidDevice != statusFrom_)
            status_.reset();
    });
}

std::optional<scpi::GeneratorIdentity> ScpiWindowInstrument::heldGenerator() const {
    if (!form_.HidDevice)
        return std::nullopt;
    return scpi::GeneratorIdentity{
        QString::fromStdWString(form_.HidDevice->GetSerialNumber()).toStdString()};
}

std::optional<protocol::StatusReading> ScpiWindowInstrument::lastStatus() const {
    if (!form_.HidDevice || form_.HidDevice != statusFrom_)
        return std::nullopt;
    return status_;
}

void ScpiWindowInstrument::submit(scpi::Page page,
                                  const std::vector<protocol::OutputReport> &reports) {
    if (scpi::setStopsSweep(page)) {
        // As the page's Set button: a fresh status period, then the sweep stopped.
        form_.Timer_device_read->stop();
        form_.Timer_device_read->start();
        form_.StopSweep();
    }
    if (!form_.HidDevice)
        return;
    for (const protocol::OutputReport &report : reports)
        form_.HidDevice->submit(report, protocol::WriteClass::Command);
}

bool ScpiWindowInstrument::startSweep(const control::SweepInputs &inputs) {
    // The window's Start is disabled after a Set in front-panel control.
    if (!form_.Button_sweep_start->isEnabled())
        return false;
    form_.Edit_sweep_time->setText(QString::fromStdString(inputs.time));
    form_.Edit_sweep_power->setText(QString::fromStdString(inputs.power));
    form_.Edit_sweep_start->setText(QString::fromStdString(inputs.start));
    form_.Edit_sweep_step->setText(QString::fromStdString(inputs.step));
    form_.Edit_sweep_stop->setText(QString::fromStdString(inputs.stop));
    try {
        form_.Button_sweep_startClick();
    } catch (const std::exception &) {
        // The inputs passed the page's checks, so Start has nothing to raise; should it,
        // the client hears that the sweep did not start rather than the event loop.
        form_.StopSweep();
        return false;
    }
    return sweepRunning();
}

void ScpiWindowInstrument::stopSweep() {
    form_.StopSweep();
}

bool ScpiWindowInstrument::sweepRunning() const {
    return form_.Timer_sweep->isActive();
}

void ScpiWindowInstrument::whenWritten(std::function<void()> done) {
    if (form_.HidDevice)
        form_.HidDevice->whenWritten(this, std::move(done));
    else
        QTimer::singleShot(0, this, std::move(done));
}
