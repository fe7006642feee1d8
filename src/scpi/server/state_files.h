// SPDX-License-Identifier: MIT
#pragma once

#include "protocol/report_codec.h"
#include "scpi/page_settings.h"
#include "scpi/saved_state.h"
#include "setup/setup.h"

#include <QString>

#include <string>

namespace dds::scpi {

// Where *SAV and MMEM:STOR:STAT put setups: $XDG_DATA_HOME/dds-panel/setups, or
// ~/.local/share/dds-panel/setups when XDG_DATA_HOME is unset or not absolute.
QString setupsFolder();

// The file of a setup name that isStateName accepts: <name>.json in that folder.
QString setupFilePath(const QString &folder, const std::string &name);

// The server's page inputs as a setup file holds them. A Manual input no client has given
// is taken from the generator's last report, in texts that send the same bytes again; the
// page is left out when there is no report to take it from. The other kinds of sweep are
// kept where the format has them (plan: points, level at the CW frequency, list, with shape,
// direction and runs); FREQ:MODE CW without a power sweep, and settings that make no sweep,
// are saved as the Sweep page's own sweep.
setup::Setup setupOf(const PageSettings &pages, const protocol::StatusReading *status);

// A setup as the server's page inputs; a page the setup leaves out stays out. A level plan
// sweeps at the Manual page's frequency, as POW:MODE SWE does.
RecalledState recalledStateOf(const setup::Setup &setup);

} // namespace dds::scpi
