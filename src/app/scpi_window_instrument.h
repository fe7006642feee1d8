// SPDX-License-Identifier: MIT
#pragma once

#include "scpi/instrument.h"

#include <QObject>

#include <optional>

class TForm1;

namespace dds::device {
class HidDevice;
}

// The window as the SCPI server's instrument. A client's set goes to the generator the
// window holds, as the page's Set button would send it (with the status poll restarted and
// the sweep stopped where the button does so); the window's fields stay the user's. A
// client's sweep is the window's sweep: its fields take the client's values and Start is
// pressed, so it shows as running and the window's Stop ends it.
class ScpiWindowInstrument : public QObject, public dds::scpi::Instrument {
    Q_OBJECT
public:
    explicit ScpiWindowInstrument(TForm1 &form, QObject *parent = nullptr);

    std::optional<dds::scpi::GeneratorIdentity> heldGenerator() const override;
    std::optional<dds::protocol::StatusReading> lastStatus() const override;
    void submit(dds::scpi::Page page,
                const std::vector<dds::protocol::OutputReport> &reports) override;
    bool startSweep(const dds::control::SweepInputs &inputs) override;
    void stopSweep() override;
    bool sweepRunning() const override;
    void whenWritten(std::function<void()> done) override;

private:
    TForm1 &form_;
    // The last status report of the generator held then.
    std::optional<dds::protocol::StatusReading> status_;
    const dds::device::HidDevice *statusFrom_ = nullptr;
};
