// SPDX-License-Identifier: MIT
#pragma once

#include "control/correction_page.h"
#include "control/manual_page.h"
#include "control/pll_page.h"
#include "control/presets_page.h"
#include "control/sweep_page.h"

namespace dds::scpi {

// The inputs of every page as the server holds them, starting from the window's initial
// contents. A command changes one input and sends the page's whole Set, as pressing the
// page's button would with the other fields as they stand. On the Manual page an input no
// client has given is left out, so it goes out as the generator last reported it and FREQ
// alone changes the frequency and nothing else.
struct PageSettings {
    control::ManualChange manual;
    control::SweepInputs sweep;
    control::PresetsInputs presets;
    control::CorrectionInputs correction;
    control::PllInputs pll;
    // The sweep's Start is refused after a Manual Set in front-panel control, as the
    // window's Start button is disabled then.
    bool sweepStartEnabled = true;
};

} // namespace dds::scpi
