// SPDX-License-Identifier: MIT
#include "scpi/dispatcher.h"

#include <utility>

namespace dds::scpi {

Dispatcher::Dispatcher(Instrument &instrument, std::string version)
    : instrument_(instrument), version_(std::move(version)) {}

Outcome Dispatcher::run(const ProgramUnit &unit, const CommandMatch &match, ClientStatus &client) {
    // Both flags belong to one unit: left over from the unit before, they would end the message or
    // cause a wait for no reason.
    client.commandErrorRaised = false;
    awaitStatus_ = false;
    // submit() counts up, so a difference after the run shows that this unit sent something.
    const std::uint64_t submittedBefore = submissions_;
    Arguments args(unit, client);
    Outcome outcome;
    if (!isPageCommand(match.command))
        outcome = runCommon(match.command, unit.query, args, client);
    else
        outcome.response = runPageCommand(match, unit.query, args, client);
    outcome.endsMessage = client.commandErrorRaised;
    outcome.sent = submissions_ != submittedBefore;
    // The fresh Outcome discards any response, since the unit will run again. A unit that has
    // already sent reports is not repeated, or they would go out twice.
    if (awaitStatus_ && !outcome.endsMessage && !outcome.sent) {
        Outcome wait;
        wait.waitForStatus = true;
        return wait;
    }
    return outcome;
}

void Dispatcher::submit(const control::PageResult &result) {
    ++submissions_;
    instrument_.submit(result);
}

bool Dispatcher::requireGenerator(ClientStatus &client) {
    if (instrument_.heldGenerator())
        return true;
    client.raise({error::HardwareMissing, "no generator held"});
    return false;
}

// Callers get the same empty result in every failing case; only awaitStatus_, mutable so that this
// const method can set it, tells run() to wait instead of answering with an error.
std::optional<protocol::StatusReading> Dispatcher::reading(ClientStatus &client) const {
    if (!instrument_.heldGenerator()) {
        client.raise({error::HardwareMissing, "no generator held"});
        return std::nullopt;
    }
    auto status = instrument_.lastStatus();
    if (status)
        return status;
    // Just after the generator was taken its first report is on its way: wait for it rather
    // than refuse a script that starts talking as soon as the port answers.
    if (instrument_.statusPending())
        awaitStatus_ = true;
    else
        client.raise({error::DataStale, "no status report yet"});
    return status;
}

} // namespace dds::scpi
