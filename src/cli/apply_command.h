// SPDX-License-Identifier: MIT
#pragma once

#include "cli/generator_link.h"
#include "cli/sweep_command.h"
#include "setup/setup.h"

#include <optional>
#include <string>
#include <vector>

namespace dds::cli {

// `apply FILE [--start-sweep]`: the pages a setup file holds, each as its page's Set, in a
// fixed order: PLL, power correction, presets, manual (the output last, once the generator
// is configured); pages the file leaves out are not sent. The sweep page is only started
// with --start-sweep, after the pages.
struct ApplyRequest {
    std::vector<PageSet> pages; // in the order they are sent (setup::setupPages)
    // What the Manual Set leaves of the sweep's Start (not usable under front-panel control);
    // nothing without a manual page.
    std::optional<bool> sweepStartAllowed;
    std::optional<SweepRequest> sweep; // with --start-sweep
};

// Every page worked out before anything is sent. Throws BadInput ("setup: ...") for a value
// the window would not take as typed (none in a setup that readSetup gave), and for
// --start-sweep without a sweep page or with a manual page in front-panel control.
ApplyRequest applyRequest(const setup::Setup &setup, bool startSweep);

// The setup in the file `name` ('-': standard input); BadInput with the reader's message
// ("setup: unknown key 'foo' in 'manual' (a newer file?)") when there is none.
setup::Setup readSetupFile(const std::string &name);

} // namespace dds::cli
