// SPDX-License-Identifier: MIT
#include "setup/setup_pages.h"

#include "control/correction_page.h"
#include "control/manual_page.h"
#include "control/pll_page.h"
#include "control/presets_page.h"

namespace dds::setup {

// Works out the given pages in sending order and returns them all, or the first one that failed.
// The results are all computed before the loop looks at them, so a failure leaves nothing half
// listed. A setup without these pages gives an empty list, not a refusal.
dds::Result<std::vector<control::PageResult>, control::PageResult> setupPages(const Setup &setup) {
    std::vector<control::PageResult> pages;
    // The output last, once the generator is set up.
    if (setup.pll)
        pages.push_back(control::pllSet(*setup.pll));
    if (setup.correction)
        pages.push_back(control::correctionSet(*setup.correction));
    if (setup.presets)
        pages.push_back(control::presetsSet(*setup.presets));
    if (setup.manual)
        pages.push_back(control::manualSet(*setup.manual));
    for (control::PageResult &page : pages) {
        if (page.refused || page.error)
            return dds::Refused{std::move(page)};
    }
    return pages;
}

} // namespace dds::setup
