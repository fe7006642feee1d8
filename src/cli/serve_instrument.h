// SPDX-License-Identifier: MIT
#pragma once

#include "cli/generator_session.h"
#include "cli/sweep_runner.h"
#include "scpi/instrument.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

namespace dds::cli {

// The SCPI server's instrument without a window: a generator session, polled for its status
// at the window's rhythm, with a sweep runner. When the generator is removed the server
// goes on without one (commands that need it answer "Hardware missing") and looks for it
// again every second; a running sweep keeps running, as the window's does.
class ServeInstrument : public QObject, public scpi::Instrument {
    Q_OBJECT
public:
    ServeInstrument(GeneratorSession &session, QString serial, QObject *parent = nullptr);

    std::optional<scpi::GeneratorIdentity> heldGenerator() const override;
    std::optional<protocol::StatusReading> lastStatus() const override;
    void submit(scpi::Page page, const std::vector<protocol::OutputReport> &reports) override;
    bool startSweep(const control::SweepInputs &inputs) override;
    void stopSweep() override;
    bool sweepRunning() const override;
    void whenWritten(std::function<void()> done) override;

Q_SIGNALS:
    // Said once per change, for the user.
    void generatorLost();
    void generatorFound();

private:
    void poll();
    void onLost();
    void reopen();

    GeneratorSession &session_;
    QString serial_; // the one asked for; empty: the first found
    SweepRunner sweep_;
    QTimer poll_;
    QTimer reopen_;
    std::optional<protocol::StatusReading> status_;
};

} // namespace dds::cli
