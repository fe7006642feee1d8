// SPDX-License-Identifier: MIT
#include "control/pll_page.h"
#include "protocol/pll_values.h"
#include "scpi/dispatcher.h"
#include "scpi/response_text.h"

#include <array>
#include <string>

namespace dds::scpi {

namespace {

// The PLL page's items from the parameter at `index`; nothing, having raised the error, for
// a value the page's lists do not have.
std::optional<int> multiplierItem(Arguments &args, std::size_t index, ClientStatus &client) {
    // The word is tried before the number. It maps to item 0, which multiplierText turns back into
    // OFF.
    if (args.isChoice(index, "OFF"))
        return 0;
    const auto factor = args.whole(index, NoUnit);
    if (!factor)
        return std::nullopt;
    // Tested before the cast below, so an oversized number cannot be narrowed into the valid
    // range.
    if (*factor < protocol::MinPllMultiplier || *factor > protocol::MaxPllMultiplier) {
        client.raise({error::DataOutOfRange, std::to_string(*factor) + " not in 4 to 20 or OFF"});
        return std::nullopt;
    }
    return static_cast<int>(*factor) - control::MultiplierItemOffset;
}

// The item is the position of an exact match in the table. A current between two entries is an
// error, not rounded.
std::optional<int> pumpItem(Arguments &args, std::size_t index, ClientStatus &client) {
    const auto microamps = args.whole(index, MicroampField);
    if (!microamps)
        return std::nullopt;
    for (int i = 0; i < control::PumpItemCount; ++i)
        if (protocol::ChargePumpMicroamps[static_cast<std::size_t>(i)] == *microamps)
            return i;
    client.raise({error::IllegalParameterValue,
                  std::to_string(*microamps) + " uA: " + control::pumpChoicesText()});
    return std::nullopt;
}

// The same exact lookup in whole megahertz; a miss names the clocks on offer.
std::optional<int> sampleClockItem(Arguments &args, std::size_t index, ClientStatus &client) {
    const auto megahertz = args.whole(index, MegahertzField);
    if (!megahertz)
        return std::nullopt;
    for (int i = 0; i < control::SampleClockItemCount; ++i)
        if (protocol::SampleClockMegahertz[static_cast<std::size_t>(i)] == *megahertz)
            return i;
    client.raise({error::IllegalParameterValue,
                  std::to_string(*megahertz) + " MHz: " + control::sampleClockChoicesText()});
    return std::nullopt;
}

// The inverse of multiplierItem: items up to 0 read OFF, and others get the offset back.
std::string multiplierText(const control::PllInputs &pll) {
    if (pll.multiplierItem <= 0)
        return "OFF";
    return std::to_string(pll.multiplierItem + control::MultiplierItemOffset);
}

std::string pumpText(const control::PllInputs &pll) {
    return std::to_string(protocol::chargePumpMicroamps(pll.pumpItem));
}

// Appending six zeros turns whole megahertz into hertz without arithmetic: 100 reads 100000000.
std::string sampleClockText(const control::PllInputs &pll) {
    return std::to_string(protocol::sampleClockMegahertz(pll.sampleClockItem)) + "000000";
}

// The PLL page's Set with one item read by `read` into the field `item` names.
template <int control::PllInputs::*Item, auto Read> void setItem(Call &call) {
    if (!call.args.expect(1))
        return;
    // `Read` is the template's reader function and `read` its result. An empty result ends the
    // command before the page is touched.
    const auto read = Read(call.args, 0, call.client);
    if (!read)
        return;
    // A copy, so the two other items go out as stored and the page changes only through pll().
    control::PllInputs inputs = call.server.pages().pll;
    inputs.*Item = *read;
    call.server.pll(inputs, call.client);
}

// Turns a text function into a query handler, so that the single queries and data() share one
// wording for each item.
template <std::string (*Text)(const control::PllInputs &)>
std::optional<std::string> item(Call &call) {
    return Text(call.server.pages().pll);
}

// The whole page at once.
void setData(Call &call) {
    if (!call.args.expect(3))
        return;
    // The readers are chained: one failure skips the rest, so a single error is raised and no
    // partial page is sent.
    const auto multiplier = multiplierItem(call.args, 0, call.client);
    const auto pump = multiplier ? pumpItem(call.args, 1, call.client) : std::nullopt;
    const auto sampleClock = pump ? sampleClockItem(call.args, 2, call.client) : std::nullopt;
    if (sampleClock)
        call.server.pll({*multiplier, *pump, *sampleClock}, call.client);
}

// Answers in the order in which setData takes its parameters, though the clock is answered in
// hertz and a bare parameter is taken by the reader's own field unit.
std::optional<std::string> data(Call &call) {
    const control::PllInputs &pll = call.server.pages().pll;
    return multiplierText(pll) + "," + pumpText(pll) + "," + sampleClockText(pll);
}

using control::PllInputs;

// Each row ties a header pattern to its setting handler and then its query handler. The field and
// the reader in a setItem must belong together, since both are plain ints and the compiler cannot
// catch a mix-up.
constexpr std::array Rows{
    CommandRow{"[SOURce:]PLL:MULTiplier", setItem<&PllInputs::multiplierItem, multiplierItem>,
               item<multiplierText>},
    CommandRow{"[SOURce:]PLL:PUMP", setItem<&PllInputs::pumpItem, pumpItem>, item<pumpText>},
    CommandRow{"[SOURce:]PLL:FS", setItem<&PllInputs::sampleClockItem, sampleClockItem>,
               item<sampleClockText>},
    CommandRow{"[SOURce:]PLL:DATA", setData, data},
};

} // namespace

// The table has static storage, so the span stays valid after the return.
std::span<const CommandRow> pllCommands() {
    return Rows;
}

} // namespace dds::scpi
