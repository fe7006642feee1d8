// SPDX-License-Identifier: MIT
#pragma once

#include "control/page_result.h"
#include "control/sweep_page.h"
#include "control/sweep_plan.h"
#include "protocol/report.h"
#include "protocol/report_codec.h"
#include "scpi/page_settings.h"
#include "scpi/saved_state.h"
#include "scpi/scpi_error.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace dds::scpi {

struct GeneratorIdentity {
    std::string serial; // empty when the generator has none
};

using control::Page;
using control::setStopsSweep;

// What the server drives: a front end with its held generator (the window, or the
// command line's session). Called on one thread, the front end's.
class Instrument {
public:
    virtual ~Instrument() = default;

    // The generator held now; nothing when none is.
    virtual std::optional<GeneratorIdentity> heldGenerator() const = 0;
    // What the held generator last reported; nothing before its first status report.
    virtual std::optional<protocol::StatusReading> lastStatus() const = 0;
    // A generator is held and its first status report may still come: a command that needs
    // the report waits (whenStatusSettled) rather than being refused.
    virtual bool statusPending() const { return false; }
    // Calls done once the first status report is here or no longer expected.
    virtual void whenStatusSettled(std::function<void()> done) { done(); }

    // A page's Set, whole: the page's rule (see setStopsSweep), whether the sweep may start
    // after it (sweepStartEnabled), then its reports in order to the held generator.
    virtual void submit(const control::PageResult &result) = 0;
    // Whether the sweep may start now: not after a Manual Set in front-panel control,
    // whichever front end sent it.
    virtual bool sweepStartAllowed() const = 0;

    // Starts the sweep with inputs that passed the page's checks, or restarts a running
    // one at its start; false when the front end cannot start one now.
    virtual bool startSweep(const control::SweepInputs &inputs) = 0;
    // Starts a sweep worked out beforehand (control::planSweep), in place of any running one;
    // false when the front end cannot start one now.
    virtual bool startPlan(const control::SweepPlan &plan) = 0;
    virtual void stopSweep() = 0;
    virtual bool sweepRunning() const = 0;

    // Told, when a report submitted since the wait before was not written (its write failed,
    // or the generator went away), the error that names it; nothing when all were written.
    using WritesDone = std::function<void(std::optional<Error> notWritten)>;

    // Calls done once every report submitted so far has been written or given up; at once
    // when nothing is waiting.
    virtual void whenWritten(WritesDone done) = 0;
    // Calls done once the operations under way are complete (*OPC?, *OPC, *WAI): a sweep
    // with a number of runs has sent its last point (or was stopped), and then every report
    // submitted so far has been written or given up.
    virtual void whenOperationsComplete(WritesDone done) { whenWritten(std::move(done)); }

    // Saves the page inputs as the setup `name` (isStateName holds); the error when nothing
    // was saved. An instrument without storage refuses.
    virtual std::optional<Error> storeState(const std::string &name, const PageSettings &pages) {
        (void)name;
        (void)pages;
        return Error{error::MassStorageError, "no storage for setups"};
    }
    // The setup `name` (isStateName holds), read and checked whole; sends nothing.
    virtual RecallResult recallState(const std::string &name) {
        (void)name;
        return {std::nullopt, {error::MassStorageError, "no storage for setups"}};
    }
};

} // namespace dds::scpi
