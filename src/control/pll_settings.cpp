/*
 * Maps the two list selections to a pump index and a multiplier, replacing an index outside its
 * list before any arithmetic.
 */
#include "control/pll_settings.h"

namespace dds::control {

namespace {
int itemOrDefault(int item, int count, int fallback) {
    return item >= 0 && item < count ? item : fallback;
}
} // namespace

PllSettings pllSettings(int multiplierItem, int pumpItem) {
    const int mult = itemOrDefault(multiplierItem, MultiplierItemCount, DefaultMultiplierItem);
    const int pump = itemOrDefault(pumpItem, PumpItemCount, DefaultPumpItem);
    // Item 2 gives 2 + 3 = 5 and the last item, 17, gives 20.
    const int multiplier = mult == 0 ? 0 : mult + MultiplierItemOffset;
    return {static_cast<std::uint8_t>(pump), static_cast<std::uint8_t>(multiplier)};
}

} // namespace dds::control
