// SPDX-License-Identifier: MIT
#include "control/correction_page.h"
#include "control/manual_page.h"
#include "control/pll_page.h"
#include "control/presets_page.h"
#include "control/sweep_page.h"
#include "scpi/dispatcher.h"
#include "scpi/page_words.h"

#include <string>

namespace dds::scpi {

namespace {

// SCPI names the sweep's time by its command, SWE:DWEL.
constexpr std::string_view DwellName = "dwell";

} // namespace

// Reads, computes, then commits. The change is stored and submitted only after manualSet has
// accepted it, so a failure at any earlier step leaves the stored page untouched.
void Dispatcher::manual(const control::ManualChange &change, ClientStatus &client) {
    if (!requireGenerator(client))
        return;
    // What no client has given is left out of the change and goes out as reported.
    std::optional<protocol::StatusReading> status;
    // Skips the reading when the change is complete; manualSet then receives null in place of a
    // status.
    if (change.needsStatus()) {
        status = reading(client);
        if (!status)
            return;
    }
    const control::ManualChangeResult result =
        control::manualSet(change, status ? &*status : nullptr);
    if (raiseRefusal(result.refused, result.error, client))
        return;
    // Fields left unset stay unset in the store, so the next change asks the generator for them
    // again.
    pages_.manual = change;
    submit(result);
}

// Expects the full set of presets, including those the client did not touch, because the stored
// set is replaced as a whole.
void Dispatcher::presets(const control::PresetsInputs &inputs, ClientStatus &client) {
    if (!requireGenerator(client))
        return;
    const control::PresetsResult result = control::presetsSet(inputs);
    if (raiseRefusal(result.refused, result.error, client))
        return;
    pages_.presets = inputs;
    submit(result);
}

// Replaces table and on/off state together; the caller carries over whichever it does not change.
void Dispatcher::correction(const control::CorrectionInputs &inputs, ClientStatus &client) {
    if (!requireGenerator(client))
        return;
    const control::CorrectionResult result = control::correctionSet(inputs);
    if (raiseRefusal(result.refused, result.error, client))
        return;
    pages_.correction = inputs;
    submit(result);
}

// Stores without a refusal check, so the items must already be valid choices when they arrive.
void Dispatcher::pll(const control::PllInputs &inputs, ClientStatus &client) {
    if (!requireGenerator(client))
        return;
    const control::PageResult result = control::pllSet(inputs);
    pages_.pll = inputs;
    submit(result);
}

// Stores sweep fields but submits nothing. True means that they were accepted.
bool Dispatcher::sweepSetting(control::SweepInputs inputs, ClientStatus &client) {
    if (sweepLocked(client))
        return false;
    // Run for its verdict only: it shows whether a sweep could start with these fields.
    const control::SweepStartResult result = control::sweepStart(inputs);
    const bool time = result.refused && result.refused->index == control::SweepTimeIndex;
    if (raiseRefusal(result.refused, result.error, client, time ? DwellName : ""))
        return false;
    pages_.sweep = std::move(inputs);
    return true;
}

// Returns true after raising the conflict, so a caller needs only to return.
bool Dispatcher::sweepLocked(ClientStatus &client) {
    // The window's sweep fields cannot be edited while it runs.
    if (!instrument_.sweepRunning())
        return false;
    client.raise({error::SettingsConflict, "sweep running"});
    return true;
}

} // namespace dds::scpi
