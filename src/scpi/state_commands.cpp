// SPDX-License-Identifier: MIT
#include "entry/number_text.h"
#include "scpi/dispatcher.h"
#include "scpi/page_words.h"
#include "scpi/register_setup.h"
#include "scpi/saved_state.h"
#include "setup/setup_pages.h"

#include <array>
#include <optional>
#include <string>
#include <tuple>

namespace dds::scpi {

namespace {

// Every field of a report: a field added to it and not here fails to compile.
auto fieldsOf(const protocol::StatusReading &reading) {
    const auto [frequency, power, external, supply, ack, panel, pll, pump, correction] = reading;
    return std::tuple(frequency, power, external, supply, ack, panel, pll, pump, correction);
}

bool sameReading(const std::optional<protocol::StatusReading> &a,
                 const std::optional<protocol::StatusReading> &b) {
    if (!a || !b)
        return a.has_value() == b.has_value();
    return fieldsOf(*a) == fieldsOf(*b);
}

} // namespace

const setup::Setup &Dispatcher::setupToSave(const std::optional<protocol::StatusReading> &status) {
    const char separator = entry::currentDecimalSeparator();
    if (!lastSetup_ || lastSetup_->pages != pages_ || !sameReading(lastSetup_->status, status) ||
        lastSetup_->separator != separator)
        lastSetup_ =
            SetupMade{pages_, status, separator, setupOf(pages_, status ? &*status : nullptr)};
    return lastSetup_->setup;
}

void Dispatcher::recall(const setup::Setup &setup, ClientStatus &client) {
    // Every page's Set is worked out before the first goes out, so a page that refuses
    // leaves the generator and the server's inputs as they were.
    const auto pages = setup::setupPages(setup);
    if (!pages) {
        raiseRefusal(pages.error().refused, pages.error().error, client);
        return;
    }
    for (const control::PageResult &page : *pages)
        submit(page);
    // The sweep's settings are only held: a recall starts no sweep.
    takeSetup(pages_, setup);
}

namespace {

// *SAV and *RCL name a setup by its number, 0 to 9.
std::optional<std::string> numberedName(Call &call) {
    if (!call.args.expect(1))
        return std::nullopt;
    const auto number = call.args.integer(0);
    if (!number)
        return std::nullopt;
    if (*number < 0 || *number > MaxStateNumber) {
        call.client.raise({error::DataOutOfRange, std::to_string(*number) + " not in 0 to 9"});
        return std::nullopt;
    }
    return stateNumberName(static_cast<int>(*number));
}

// MMEMory names it by a string.
std::optional<std::string> givenName(Call &call) {
    if (!call.args.expect(1))
        return std::nullopt;
    const Parameter &parameter = call.args.at(0);
    if (parameter.kind != Parameter::Kind::String) {
        call.client.raise({error::DataTypeError, parameterText(parameter) + " is not a string"});
        return std::nullopt;
    }
    // The name becomes a file name: nothing that could reach out of the setups' folder.
    if (!isStateName(parameter.text)) {
        call.client.raise({error::InvalidStringData,
                           parameterText(parameter) + ": " + std::string(StateNameRule)});
        return std::nullopt;
    }
    return parameter.text;
}

using Name = std::optional<std::string> (*)(Call &call);

// The server's inputs as a setup, with the Manual page as the generator last reported it
// where no client gave it.
template <Name name> void store(Call &call) {
    const auto named = name(call);
    if (!named)
        return;
    Instrument &instrument = call.server.instrument();
    const auto stored =
        instrument.storeState(*named, call.server.setupToSave(instrument.lastStatus()));
    if (!stored)
        call.client.raise(stored.error());
}

template <Name name> void recall(Call &call) {
    const auto named = name(call);
    if (!named || !call.server.requireGenerator(call.client))
        return;
    const auto recalled = call.server.instrument().recallState(*named);
    if (!recalled) {
        call.client.raise(recalled.error());
        return;
    }
    call.server.recall(*recalled, call.client);
}

constexpr std::array Rows{
    CommandRow{"*SAV", store<numberedName>, nullptr},
    CommandRow{"*RCL", recall<numberedName>, nullptr},
    CommandRow{"MMEMory:STORe:STATe", store<givenName>, nullptr},
    CommandRow{"MMEMory:LOAD:STATe", recall<givenName>, nullptr},
};

} // namespace

std::span<const CommandRow> stateCommands() {
    return Rows;
}

} // namespace dds::scpi
