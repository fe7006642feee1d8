// SPDX-License-Identifier: MIT
#pragma once

#include "scpi/instrument.h"

#include <QObject>

namespace dds::generator {
class Generator;
}

namespace dds::scpi {

// The SCPI server's instrument: a program's generator core, whether the program is
// dds-ctl serve or the window. A client's set is applied as the page's Set (with the page's
// rule about the sweep and the poll); a client's sweep is the generator's one sweep, which
// the window shows and its Stop ends.
class GeneratorInstrument : public QObject, public Instrument {
    Q_OBJECT
public:
    explicit GeneratorInstrument(generator::Generator &generator, QObject *parent = nullptr);

    std::optional<GeneratorIdentity> heldGenerator() const override;
    std::optional<protocol::StatusReading> lastStatus() const override;
    bool statusPending() const override;
    void whenStatusSettled(std::function<void()> done) override;
    void submit(const control::PageResult &result) override;
    bool sweepStartAllowed() const override;
    bool startSweep(const control::SweepInputs &inputs) override;
    bool startPlan(const control::SweepPlan &plan) override;
    void stopSweep() override;
    bool sweepRunning() const override;
    // A report that was not written is named in a Hardware error.
    void whenWritten(WritesDone done) override;
    void whenOperationsComplete(WritesDone done) override;
    // Setups are files of the setup format in setupsFolder() (state_files.h).
    std::optional<Error> storeState(const std::string &name, const PageSettings &pages) override;
    RecallResult recallState(const std::string &name) override;

private:
    generator::Generator &generator_;
};

} // namespace dds::scpi
