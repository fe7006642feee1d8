// SPDX-License-Identifier: MIT
#include "protocol/report_codec.h"

namespace dds::protocol {

using namespace layout;

namespace {

// A configuration report carrying one setting byte; the others stay 0.
OutputReport configReport(std::size_t settingByte, int settingValue) {
    OutputReport report{};
    report[CodeOffset] = CMD_CONFIG;
    // For the control mode settingByte is CodeOffset, so this replaces the code set above;
    // encodeControlMode puts CMD_CONFIG into its value for that reason.
    report[settingByte] = static_cast<std::uint8_t>(settingValue);
    return report;
}

} // namespace

// The caller keeps offset + bytes within ReportSize, as the index is not checked, and bytes at 8
// or less.
std::uint64_t readLittleEndian(const Report &report, std::size_t offset, std::size_t bytes) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < bytes; ++i) {
        // Widened before the shift, since the fifth frequency byte moves up by 32 bits. Bytes
        // 0x10, 0x27 read as 0x2710, which is 10000.
        value |= static_cast<std::uint64_t>(report[offset + i]) << (8 * i);
    }
    return value;
}

void writeLittleEndian(Report &report, std::size_t offset, std::size_t bytes, std::uint64_t value) {
    for (std::size_t i = 0; i < bytes; ++i) {
        report[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

OutputReport encodeCommand(std::uint8_t code, std::int64_t frequency, std::int32_t power) {
    OutputReport report{};
    report[CodeOffset] = code;
    writeLittleEndian(report, OutputFrequencyOffset, FrequencyBytes,
                      static_cast<std::uint64_t>(frequency));
    // Only two bytes are written, so a power of 70000 goes out as 70000 - 65536 = 4464.
    writeLittleEndian(report, OutputPowerOffset, PowerBytes, static_cast<std::uint32_t>(power));
    return report;
}

OutputReport encodeControlMode(std::uint8_t mode, std::uint8_t apply) {
    // Mode 1 with apply 1 gives 18 | 32 | 64 = 114.
    return configReport(CodeOffset,
                        CMD_CONFIG | (apply << ControlApplyShift) | (mode << ControlModeShift));
}

OutputReport encodeClockSource(std::uint8_t source, std::uint8_t apply) {
    return configReport(ClockSourceOffset, (source << SettingShift) | apply);
}

// Multipliers of 16 and more reach into the charge-pump bits; the bytes stay as the
// generator has always received them.
OutputReport encodePllConfig(std::uint8_t pumpIndex, std::uint8_t multiplier, std::uint8_t apply) {
    // Multiplier 10, pump index 2 and apply 1 give 20 | 1 | 64 = 85.
    return configReport(PllOffset, (multiplier << PllMultiplierShift) | apply |
                                       (pumpIndex << ChargePumpShift));
}

// State 0 with apply 1 gives 1, so switching off still differs from a byte left at 0. The same
// holds for the clock source and the sample clock.
OutputReport encodeCorrectionState(std::uint8_t state, std::uint8_t apply) {
    return configReport(CorrectionStateOffset, (state << SettingShift) | apply);
}

OutputReport encodeSampleClock(std::uint8_t index, std::uint8_t apply) {
    return configReport(SampleClockOffset, (index << SettingShift) | apply);
}

StatusReading decodeStatus(const StatusReport &report) {
    namespace flag = status_flag;
    const std::uint8_t flags = report[StatusFlagsOffset];
    StatusReading reading;
    reading.frequencyMillihertz = readLittleEndian(report, StatusFrequencyOffset, FrequencyBytes);
    reading.powerMicrowatts =
        static_cast<std::uint16_t>(readLittleEndian(report, StatusPowerOffset, PowerBytes));
    reading.externalClock = flags & flag::ExternalClock;
    reading.powerSupplyAttached = flags & flag::PowerSupply;
    reading.ackBit = flags & flag::Ack;
    reading.frontPanelControl = flags & flag::FrontPanel;
    reading.pllActive = flags & flag::PllActive;
    // Bits 5 and 6 moved down: flags of 0x40 give index 2.
    reading.chargePumpIndex =
        static_cast<std::uint8_t>((flags & flag::ChargePumpMask) >> flag::ChargePumpShift);
    reading.correctionActive = flags & flag::CorrectionActive;
    return reading;
}

} // namespace dds::protocol
