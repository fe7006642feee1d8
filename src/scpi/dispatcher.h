// SPDX-License-Identifier: MIT
#pragma once

#include "scpi/arguments.h"
#include "scpi/client_status.h"
#include "scpi/command_table.h"
#include "scpi/instrument.h"
#include "scpi/page_settings.h"
#include "scpi/program_message.h"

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

// Runs the commands of every client of one server on the instrument they share. A set
// checks its values with the page's own rules and refuses, with an error and nothing sent,
// any value the page would replace by its fallback; otherwise it sends the page's whole
// Set, built by the page's function in control/, so the bytes are the window's.
class Dispatcher {
public:
    Dispatcher(Instrument &instrument, std::string version);

    Outcome run(const ProgramUnit &unit, const CommandMatch &match, ClientStatus &client);

    Instrument &instrument() { return instrument_; }
    const PageSettings &pages() const { return pages_; }
    // The error queue and status registers all clients share.
    InstrumentStatus &status() { return status_; }

private:
    // Common commands and SYSTem (common_commands.cpp).
    Outcome runCommon(Command command, bool query, Arguments &args, ClientStatus &client);
    std::string identity() const;
    std::string statusText(ClientStatus &client) const;

    // Setups saved and recalled (state_commands.cpp). The name a command gives, checked;
    // nothing, having raised its error, for a bad one.
    std::optional<std::string> stateName(Command command, Arguments &args, ClientStatus &client);
    void storeState(const std::string &name, ClientStatus &client);
    // Sends the setup's pages in the order PLL, correction, presets, manual, each its whole
    // Set, and takes its inputs as the server's; sends nothing when any page refuses.
    void recallState(const std::string &name, ClientStatus &client);

    // The pages (page_commands.cpp); each returns nothing, having raised its errors.
    void manual(const control::ManualChange &change, ClientStatus &client);
    void presets(const control::PresetsInputs &inputs, ClientStatus &client);
    void correction(const control::CorrectionInputs &inputs, ClientStatus &client);
    void pll(const control::PllInputs &inputs, ClientStatus &client);
    // Whether the Sweep page's fields took the inputs.
    bool sweepSetting(control::SweepInputs inputs, ClientStatus &client);
    // -221 while a sweep runs: its settings are locked, as the window's fields are.
    bool sweepLocked(ClientStatus &client);

    // What INITiate sweeps (sweep_commands.cpp).
    void sweepKindSetting(Command command, Arguments &args, ClientStatus &client);
    std::string sweepKindQuery(Command command) const;
    void startSweep(ClientStatus &client);
    // The definition of a sweep beyond the page's; nothing, having raised its error, when
    // the settings cannot make one.
    std::optional<control::SweepDefinition> sweepDefinition(ClientStatus &client);
    std::optional<control::ListSweep> listSweep(ClientStatus &client) const;
    // The frequency a client gave with FREQ, else the one the generator reports.
    std::optional<long double> cwHertz(ClientStatus &client) const;
    std::optional<std::string> runPageCommand(const CommandMatch &match, bool query,
                                              Arguments &args, ClientStatus &client);
    std::optional<std::string> pageQuery(const CommandMatch &match, ClientStatus &client);

    void submit(const control::PageResult &result);
    // -241 when no generator is held.
    bool requireGenerator(ClientStatus &client);
    // The last status report; -241 or -230 when there is none, or nothing and no error when
    // the first one may still come (the unit then waits for it).
    std::optional<protocol::StatusReading> reading(ClientStatus &client) const;

    Instrument &instrument_;
    std::string version_;
    PageSettings pages_;
    InstrumentStatus status_;
    std::uint64_t submissions_ = 0;
    mutable bool awaitStatus_ = false;
};

} // namespace dds::scpi
