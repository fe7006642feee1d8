// SPDX-License-Identifier: MIT
#include "control/sweep_plan.h"
#include "entry/number_text.h"
#include "scpi/dispatcher.h"
#include "scpi/register_setup.h"

namespace dds::scpi {

namespace {

// The sweep the settings ask for; nothing, having raised the error, when they make none.
std::optional<control::SweepDefinition> definitionOf(const PageSettings &pages,
                                                     const protocol::StatusReading *status,
                                                     ClientStatus &client) {
    try {
        auto definition = sweepDefinitionOf(pages, status);
        if (definition)
            return std::move(*definition);
        client.raise(definition.error());
    } catch (const entry::ConversionError &error) {
        client.raise({error::SettingsConflict, error.what()});
    }
    return std::nullopt;
}

// The plan of a sweep, worked out and checked whole; nothing, having raised the error, when
// a point or the whole cannot be swept.
std::optional<control::SweepPlan> planOf(const control::SweepDefinition &definition,
                                         ClientStatus &client) {
    std::optional<control::SweepPlanResult> result;
    try {
        result = control::planSweep(definition);
    } catch (const entry::ConversionError &error) {
        client.raise({error::SettingsConflict, error.what()});
        return std::nullopt;
    }
    if (const auto &refused = result->refused) {
        // A point out of range names the point; the sweep as a whole conflicts.
        client.raise({refused->point > 0 ? error::DataOutOfRange : error::SettingsConflict,
                      refused->message});
        return std::nullopt;
    }
    return *result->plan;
}

} // namespace

void Dispatcher::startSweep(ClientStatus &client) {
    if (!requireGenerator(client))
        return;
    // The instrument keeps the Start rule, whichever front end's Set decided it.
    if (!instrument_.sweepStartAllowed()) {
        client.raise({error::SettingsConflict, "front-panel control"});
        return;
    }
    const SweepKindSettings &kind = pages_.sweepKind;
    // A fixed frequency and power: nothing to sweep, and INIT does nothing, as an
    // instrument's trigger does in CW.
    if (kind.frequencyMode == FrequencyMode::Cw && !kind.powerSweep)
        return;
    std::optional<protocol::StatusReading> status;
    if (needsReportedFrequency(pages_)) {
        status = reading(client);
        if (!status)
            return;
    }
    const auto definition = definitionOf(pages_, status ? &*status : nullptr, client);
    if (!definition)
        return;
    bool started = false;
    if (control::isPageSweep(*definition)) {
        // The Sweep page's Start, as before there were other kinds.
        started = instrument_.startSweep(pages_.sweep);
    } else {
        const auto plan = planOf(*definition, client);
        if (!plan)
            return;
        started = instrument_.startPlan(*plan);
    }
    if (started)
        ++submissions_; // its start point
    else
        client.raise({error::SettingsConflict, "the sweep cannot start now"});
}

} // namespace dds::scpi
