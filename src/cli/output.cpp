// SPDX-License-Identifier: MIT
#include "cli/output.h"

#include <cstdio>

namespace dds::cli {

// Writes a message to stderr in the local encoding, or a line to stdout as it stands, flushing
// after each.
void complain(const QString &message) {
    std::fprintf(stderr, "dds-ctl: %s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
}

void printLine(const std::string &line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace dds::cli
