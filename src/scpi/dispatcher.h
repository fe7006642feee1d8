// SPDX-License-Identifier: MIT
#pragma once

#include "scpi/arguments.h"
#include "scpi/client_status.h"
#include "scpi/command_table.h"
#include "scpi/instrument.h"
#include "scpi/page_settings.h"
#include "scpi/program_message.h"
#include "setup/setup.h"

#include <cstdint>
#include <optional>
#include <string>

namespace dds::scpi {

// What running one unit asks of the client's session.
struct Outcome {
    // The response and the operation-complete bit wait until the operations under way are
    // complete (*OPC?, *OPC, *WAI): a sweep with a number of runs has ended, and every report
    // submitted so far has been written.
    bool waitForOperations = false;
    std::optional<std::string> response;
    bool setsOperationComplete = false;
    // A command error was raised: the rest of the message is not run.
    bool endsMessage = false;
    // Reports were submitted to the generator.
    bool sent = false;
    // The unit needs the generator's first status report, which may still come: it is run
    // again once the report is here or no longer expected, having done nothing.
    bool waitForStatus = false;
};

// Runs the commands of every client of one server on the instrument they share: each unit
// by its command's row (command_row.h). A set checks its values with the page's own rules
// and refuses, with an error and nothing sent, any value the page would replace by its
// fallback; otherwise it sends the page's whole Set, built by the page's function in
// control/, so the bytes are the window's.
class Dispatcher {
public:
    Dispatcher(Instrument &instrument, std::string version);

    Outcome run(const ProgramUnit &unit, const CommandMatch &match, ClientStatus &client);

    Instrument &instrument() { return instrument_; }
    const Instrument &instrument() const { return instrument_; }
    const std::string &version() const { return version_; }
    // The inputs of every page as the server holds them; the rows change them.
    const PageSettings &pages() const { return pages_; }
    PageSettings &pages() { return pages_; }
    // The error queue and status registers all clients share.
    InstrumentStatus &status() { return status_; }

    // Each page's Set with the inputs given (page_sets.cpp): sent, and the inputs then the
    // server's; nothing sent, having raised the error, when the page refuses.
    void manual(const control::ManualChange &change, ClientStatus &client);
    void presets(const control::PresetsInputs &inputs, ClientStatus &client);
    void correction(const control::CorrectionInputs &inputs, ClientStatus &client);
    void pll(const control::PllInputs &inputs, ClientStatus &client);
    // Whether the Sweep page's fields took the inputs.
    bool sweepSetting(control::SweepInputs inputs, ClientStatus &client);
    // -221 while a sweep runs: its settings are locked, as the window's fields are.
    bool sweepLocked(ClientStatus &client);
    // INITiate: the Sweep page's sweep, or the one the other sweep settings ask for
    // (sweep_start.cpp).
    void startSweep(ClientStatus &client);
    // Sends the setup's pages (setup::setupPages: all checked first, nothing sent when one
    // refuses) and takes its inputs as the server's (state_commands.cpp).
    void recall(const setup::Setup &setup, ClientStatus &client);
    // The server's inputs as a setup (setupOf) for *SAV and MMEMory:STORe, with the report
    // given. Making one checks it by writing and reading it back, so the last one is kept
    // with what it was made from, and saved again while nothing changed (state_commands.cpp).
    const setup::Setup &setupToSave(const std::optional<protocol::StatusReading> &status);

    // -241 when no generator is held.
    bool requireGenerator(ClientStatus &client);
    // The last status report; -241 or -230 when there is none, or nothing and no error when
    // the first one may still come (the unit then waits for it).
    std::optional<protocol::StatusReading> reading(ClientStatus &client) const;

private:
    void submit(const control::PageResult &result);

    struct SetupMade {
        PageSettings pages;
        std::optional<protocol::StatusReading> status;
        char separator; // the registers' numbers are read with the locale's
        setup::Setup setup;
    };

    Instrument &instrument_;
    std::string version_;
    PageSettings pages_;
    InstrumentStatus status_;
    std::uint64_t submissions_ = 0;
    mutable bool awaitStatus_ = false;
    std::optional<SetupMade> lastSetup_;
};

} // namespace dds::scpi
