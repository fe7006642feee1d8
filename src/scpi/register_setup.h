// SPDX-License-Identifier: MIT
#pragma once

#include "control/sweep_plan.h"
#include "entry/result.h"
#include "protocol/report_codec.h"
#include "scpi/page_settings.h"
#include "scpi/scpi_error.h"
#include "setup/setup.h"

namespace dds::scpi {

// The server's registers (the pages' inputs and what INITiate sweeps) and the shapes they
// become: the setup of *SAV/*RCL and MMEMory, and the sweep of INITiate. Nowhere else.

// INITiate's sweep takes the frequency the generator reports (a power sweep at the CW
// frequency no client gave).
bool needsReportedFrequency(const PageSettings &pages);

// The sweep the settings ask for (control::isPageSweep tells the Sweep page's own), for
// control::planSweep; the error when they cannot make one. `status` is needed only when
// needsReportedFrequency. May throw entry::ConversionError for a number the page cannot read.
dds::Result<control::SweepDefinition, Error>
sweepDefinitionOf(const PageSettings &pages, const protocol::StatusReading *status);

// The server's page inputs as a setup file holds them. A Manual input no client has given
// is taken from the generator's last report, in texts that send the same bytes again; the
// page is left out when there is no report to take it from. The other kinds of sweep are
// kept where the format has them (plan: points, level at the CW frequency, list, with shape,
// direction and runs); FREQ:MODE CW without a power sweep, and settings that make no sweep,
// are saved as the Sweep page's own sweep.
setup::Setup setupOf(const PageSettings &pages, const protocol::StatusReading *status);

// A setup taken as the server's page inputs; a page the setup leaves out is not touched.
// A level plan sweeps at the Manual page's frequency, as POW:MODE SWE does.
void takeSetup(PageSettings &pages, const setup::Setup &setup);

} // namespace dds::scpi
