// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <string>

namespace dds::scpi {

// Where *SAV and MMEM:STOR:STAT put setups: $XDG_DATA_HOME/dds-panel/setups, or
// ~/.local/share/dds-panel/setups when XDG_DATA_HOME is unset or not absolute.
QString setupsFolder();

// The file of a setup name that isStateName accepts: <name>.json in that folder.
QString setupFilePath(const QString &folder, const std::string &name);

} // namespace dds::scpi
