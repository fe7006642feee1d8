// SPDX-License-Identifier: MIT
#include "protocol/report_names.h"

namespace dds::protocol {

using namespace layout;

namespace {

// A configuration report carries one setting, in the first byte that is not zero; the
// control mode shares byte 1 with the code, so a report with no setting byte is one.
std::string configName(const OutputReport &report) {
    const struct {
        std::size_t offset;
        const char *name;
    } settings[] = {
        {ClockSourceOffset, "clock source"},
        {PllOffset, "PLL"},
        {CorrectionStateOffset, "power correction state"},
        {SampleClockOffset, "sample clock"},
    };
    for (const auto &setting : settings) {
        if (report[setting.offset] != 0)
            return setting.name;
    }
    return "control mode";
}

} // namespace

std::string reportName(const OutputReport &report) {
    // The control mode's bits share byte 1 with the configuration code.
    const std::uint8_t code = report[CodeOffset];
    const std::uint8_t configCode = code & ~(ControlApplyBit | ControlFrontPanelBit);
    if (code == CMD_STATUS)
        return "status request";
    if (configCode == CMD_CONFIG)
        return configName(report);
    if (code == CMD_OUTPUT)
        return "output frequency and power";
    if (code > CMD_PRESET && code <= CMD_PRESET + PresetCount)
        return "preset " + std::to_string(code - CMD_PRESET);
    if (code >= CMD_CORRECTION && code < CMD_CORRECTION + CorrectionPointCount)
        return "correction point " + std::to_string(code - CMD_CORRECTION + 1);
    return "report " + std::to_string(code);
}

std::string reportNames(const std::vector<OutputReport> &reports) {
    std::string names;
    for (const OutputReport &report : reports)
        names += (names.empty() ? "" : ", ") + reportName(report);
    return names;
}

} // namespace dds::protocol
