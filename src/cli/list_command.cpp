// SPDX-License-Identifier: MIT
#include "cli/command_runs.h"
#include "cli/command_support.h"
#include "cli/device_listing.h"
#include "cli/exit_codes.h"

namespace dds::cli {

int runList(const Invocation &invocation) {
    std::string problem;
    const std::unique_ptr<device::HidBackend> backend = makeBackend(invocation.backend, &problem);
    if (!backend) {
        complain(QString::fromStdString(problem));
        return ExitBadInput;
    }
    std::vector<device::HidDeviceInfo> devices = backend->enumerate();
    if (!invocation.serial.isEmpty()) {
        std::erase_if(devices, [&](const device::HidDeviceInfo &info) {
            return QString::fromStdWString(info.serialNumber) != invocation.serial;
        });
    }
    const std::vector<std::string> lines = generatorLines(devices);
    if (lines.empty()) {
        complain(invocation.serial.isEmpty()
                     ? QStringLiteral("no generator found (USB 16c0:05df)")
                     : QStringLiteral("no generator with serial '%1'").arg(invocation.serial));
        return ExitNoGenerator;
    }
    for (const std::string &line : lines)
        printLine(line);
    return ExitOk;
}

} // namespace dds::cli
