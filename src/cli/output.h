// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <string>

namespace dds::cli {

// "dds-ctl: <message>" on stderr.
void complain(const QString &message);
// One line on stdout, flushed at once (scripts read it through a pipe).
void printLine(const std::string &line);

} // namespace dds::cli
