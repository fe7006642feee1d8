// SPDX-License-Identifier: MIT
#include "sim/generator_protocol.h"

#include "protocol/report.h"
#include "protocol/report_codec.h"

#include <cstddef>
#include <cstdint>

namespace dds::sim {
namespace {

namespace wire = protocol::layout;
using protocol::OutputReport;
using protocol::readLittleEndian;
using protocol::StatusReport;
using protocol::writeLittleEndian;

// Decodes one output report from the host into changes of a GeneratorState, and encodes that state
// as a status report. applyReport picks out status requests first, then hands the report to
// applyCommand, which chooses the setting by command code and reads its fields at fixed offsets; a
// report that is applied also toggles the acknowledge bit. encodeStatus reads the same state, so
// the next status carries both the new values and the toggled bit. Nothing here locks: the caller
// must guard the state during a call.
std::uint64_t frequencyField(const OutputReport &report) {
    return readLittleEndian(report, wire::OutputFrequencyOffset, wire::FrequencyBytes);
}

std::uint16_t powerField(const OutputReport &report) {
    return static_cast<std::uint16_t>(
        readLittleEndian(report, wire::OutputPowerOffset, wire::PowerBytes));
}

bool isConfig(std::uint8_t code) {
    // The control mode travels in two bits of the command byte, so they are masked off before the
    // comparison; a configuration report is recognised with any mix of them set.
    const auto modeBits =
        static_cast<std::uint8_t>(wire::ControlApplyBit | wire::ControlFrontPanelBit);
    return (code & static_cast<std::uint8_t>(~modeBits)) == protocol::CMD_CONFIG;
}

void applyOneBit(const OutputReport &report, std::size_t offset, bool &setting) {
    // Without the apply bit the setting keeps its value, so a report can change one setting and
    // leave its neighbours alone.
    if (report[offset] & wire::ApplyBit)
        setting = (report[offset] & wire::SettingBit) != 0;
}

void applyConfig(GeneratorState &state, const OutputReport &report) {
    const std::uint8_t code = report[wire::CodeOffset];
    if (code & wire::ControlApplyBit)
        state.frontPanel = (code & wire::ControlFrontPanelBit) != 0;
    applyOneBit(report, wire::ClockSourceOffset, state.externalClock);
    // Multipliers of 16 and more share bit 5 with the charge-pump index on the wire; the
    // generator reads the four multiplier bits below the pump field, so such a byte comes
    // out as the setting it cannot be told apart from (16 with 75 µA reads as "disabled"
    // with 100 µA).
    const std::uint8_t pll = report[wire::PllOffset];
    if (pll & wire::ApplyBit) {
        state.pllMultiplier = (pll >> wire::PllMultiplierShift) & wire::PllMultiplierMask;
        state.chargePumpIndex = (pll >> wire::ChargePumpShift) & wire::ChargePumpMask;
    }
    applyOneBit(report, wire::CorrectionStateOffset, state.correctionOn);
    const std::uint8_t sampleClock = report[wire::SampleClockOffset];
    if (sampleClock & wire::ApplyBit)
        state.sampleClockIndex = (sampleClock & wire::SettingBit) ? 1 : 0;
}

bool applyCommand(GeneratorState &state, const OutputReport &report) {
    const std::uint8_t code = report[wire::CodeOffset];
    // Tested first because a configuration code may carry mode bits that the exact comparisons
    // below do not expect. It is accepted in front-panel mode too, which lets the host take
    // control back.
    if (isConfig(code)) {
        applyConfig(state, report);
        return true;
    }
    if (code == protocol::CMD_OUTPUT) {
        if (state.frontPanel)
            return false;
        state.frequencyMillihertz = frequencyField(report);
        state.powerMicrowatts = powerField(report);
        return true;
    }
    if (code > protocol::CMD_PRESET && code <= protocol::CMD_PRESET + protocol::PresetCount) {
        // Preset codes start one above the base: CMD_PRESET + 1 fills slot 0, and CMD_PRESET
        // itself is not a preset code.
        const std::size_t preset = code - protocol::CMD_PRESET - 1;
        state.presetFrequency[preset] = frequencyField(report);
        state.presetPower[preset] = powerField(report);
        return true;
    }
    if (code >= protocol::CMD_CORRECTION &&
        code < protocol::CMD_CORRECTION + protocol::CorrectionPointCount) {
        // Corrections start at CMD_CORRECTION itself, so that code is point 0; the value travels
        // in the power field.
        state.correction[code - protocol::CMD_CORRECTION] = powerField(report);
        return true;
    }
    return false;
}

} // namespace

ReportOutcome applyReport(GeneratorState &state, const OutputReport &report) {
    if (report[wire::CodeOffset] == protocol::CMD_STATUS)
        return ReportOutcome::StatusRequest;
    if (!applyCommand(state, report))
        return ReportOutcome::Ignored;
    // A report that repeats the current values still toggles the bit: it confirms receipt, not a
    // change.
    state.ackBit = !state.ackBit;
    return ReportOutcome::Accepted;
}

StatusReport encodeStatus(const GeneratorState &state) {
    namespace flag = protocol::status_flag;
    StatusReport report{};
    writeLittleEndian(report, wire::StatusFrequencyOffset, wire::FrequencyBytes,
                      state.frequencyMillihertz);
    writeLittleEndian(report, wire::StatusPowerOffset, wire::PowerBytes, state.powerMicrowatts);
    std::uint8_t flags = 0;
    if (state.externalClock)
        flags |= flag::ExternalClock;
    if (state.powerSupply)
        flags |= flag::PowerSupply;
    if (state.ackBit)
        flags |= flag::Ack;
    if (state.frontPanel)
        flags |= flag::FrontPanel;
    // The multiplier itself is not reported, just whether it is nonzero.
    if (state.pllMultiplier != 0)
        flags |= flag::PllActive;
    flags |= (state.chargePumpIndex << flag::ChargePumpShift) & flag::ChargePumpMask;
    if (state.correctionOn)
        flags |= flag::CorrectionActive;
    report[wire::StatusFlagsOffset] = flags;
    return report;
}

} // namespace dds::sim
