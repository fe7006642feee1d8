// SPDX-License-Identifier: MIT
#include "cli/generator_link.h"

#include "cli/local_link.h"
#include "cli/remote_link.h"
#include "cli/remote_target.h"

namespace dds::cli {

// Picks the link a command works through, a server when the invocation names one and the attached
// generator otherwise; sendPage sends one page over it.
LinkResult<std::unique_ptr<GeneratorLink>> openLink(const Invocation &invocation) {
    if (const std::optional<QString> connect = invocation.connectText())
        return openRemoteLink(remoteTarget(*connect), invocation.command);
    return openLocalLink(invocation);
}

int sendPage(const Invocation &invocation, PageInputs inputs, control::PageResult result) {
    // openLink has already said why it failed, so only the exit code is passed on.
    auto link = openLink(invocation);
    if (!link)
        return link.error().exitCode;
    return exitCodeOf((*link)->send({{std::move(inputs), std::move(result)}}));
}

} // namespace dds::cli
