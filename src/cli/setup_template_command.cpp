// SPDX-License-Identifier: MIT
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/output.h"
#include "setup/setup.h"
#include "setup/setup_writer.h"

#include <cstdio>

namespace dds::cli {

namespace {

// Needs no generator: the file is the window's initial pages, whatever is attached.
int runSetupTemplate(const Invocation &) {
    // Built completely in memory first, so nothing is printed before the text is ready.
    const std::string text = setup::writeSetup(setup::templateSetup());
    std::fwrite(text.data(), 1, text.size(), stdout);
    // Standard output is buffered, so a full disk behind "> bench.json" may show up only at the
    // flush. ferror also catches a failure during fwrite, whose result is not looked at.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        complain(QStringLiteral("setup-template: cannot write to standard output"));
        return ExitBadInput;
    }
    return ExitOk;
}

} // namespace

// Takes no arguments and no options, hence the empty lists and zero counts.
CommandSpec setupTemplateCommand() {
    return {
        QStringLiteral("setup-template"),
        QStringLiteral("Print a setup file holding the window's initial settings."),
        QStringLiteral("Prints a setup file for 'dds-ctl apply' with every page at the window's "
                       "initial contents, to edit. Needs no generator.\n"
                       "Example: dds-ctl setup-template > bench.json"),
        {},
        0,
        0,
        {},
        runSetupTemplate,
    };
}

} // namespace dds::cli
