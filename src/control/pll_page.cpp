// SPDX-License-Identifier: MIT
#include "control/pll_page.h"

#include "control/page_common.h"
#include "protocol/report_codec.h"

#include <array>
#include <string_view>

namespace dds::control {

namespace {
// The lists are pick-only, so an index outside them cannot come from the user; it is read
// as the default item rather than sent as a value the generator was never offered.
int itemOrDefault(int item, int count, int fallback) {
    return item >= 0 && item < count ? item : fallback;
}
// Linear search that returns the index of the first match, so 125 in the list 75, 100, 125, 150
// gives item 2. A value that is not listed gives nothing rather than the nearest item.
template <std::size_t N> std::optional<int> itemOf(const std::array<int, N> &values, int value) {
    for (std::size_t i = 0; i < N; ++i) {
        if (values[i] == value)
            return static_cast<int>(i);
    }
    return std::nullopt;
}
template <std::size_t N>
std::string choicesText(const std::array<int, N> &values, std::string_view unit) {
    std::string text;
    // The separator goes in front of each value: nothing before the first, "or" before the last, a
    // comma otherwise. A list of two therefore has no comma.
    for (std::size_t i = 0; i < N; ++i)
        text += (i == 0 ? "" : i + 1 == N ? " or " : ", ") + std::to_string(values[i]);
    return text + " " + std::string(unit);
}
} // namespace

std::string pumpChoicesText() {
    return choicesText(protocol::ChargePumpMicroamps, "uA");
}

std::string sampleClockChoicesText() {
    return choicesText(protocol::SampleClockMegahertz, "MHz");
}

std::optional<int> multiplierItemOf(int multiplier) {
    if (multiplier < protocol::MinPllMultiplier || multiplier > protocol::MaxPllMultiplier)
        return std::nullopt;
    // Inverse of multiplierOfItem for the items from 1 up: with an offset of 3, 4 gives item 1 and
    // 20 gives item 17.
    return multiplier - MultiplierItemOffset;
}

std::optional<int> pumpItemOf(int microamps) {
    return itemOf(protocol::ChargePumpMicroamps, microamps);
}

std::optional<int> sampleClockItemOf(int megahertz) {
    return itemOf(protocol::SampleClockMegahertz, megahertz);
}

PageResult pllSet(const PllInputs &inputs) {
    // The default has to be put in before multiplierOfItem runs. That function turns -1 into 0,
    // which is "Disabled", whereas here -1 becomes item 2 and so 5 x.
    const int mult =
        itemOrDefault(inputs.multiplierItem, MultiplierItemCount, DefaultMultiplierItem);
    const int pump = itemOrDefault(inputs.pumpItem, PumpItemCount, DefaultPumpItem);
    const int multiplier = multiplierOfItem(mult);

    PageResult result;

    result.page = Page::Pll;
    // The pump travels as its list index and the multiplier as its value, so the defaults send 3
    // and 5. Both are already limited to their lists, so the casts to a byte lose nothing.
    result.reports.push_back(protocol::encodePllConfig(static_cast<std::uint8_t>(pump),
                                                       static_cast<std::uint8_t>(multiplier),
                                                       detail::ApplySetting));
    result.reports.push_back(protocol::encodeSampleClock(
        static_cast<std::uint8_t>(inputs.sampleClockItem), detail::ApplySetting));
    return result;
}

} // namespace dds::control
