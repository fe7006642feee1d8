// SPDX-License-Identifier: MIT
#include "fuzz_check.h"
#include "protocol/report_codec.h"
#include "status/status_texts.h"

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <string>
#include <string_view>

using namespace dds;
using dds::fuzz::check;

namespace {

// Decodes an arbitrary status report and checks both the decoded reading and the texts made from
// it. The reading is packed back into report bytes and compared with the input, so a lost or
// misplaced bit is caught. The texts are then checked for their units, the decimal separator of
// the chosen locale and agreement with the reading's flags. The locale is set before any text is
// made and put back to "C" at the end.
bool endsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// A plain substring search, so it would also trip over a unit or word containing these letters; it
// is used on the frequency and power texts, which are numbers with a unit.
bool hasNoNonNumber(std::string_view text) {
    return text.find("nan") == std::string_view::npos && text.find("inf") == std::string_view::npos;
}

// Puts a reading back into status-report bytes 1..8, to check the decoder lost nothing.
protocol::StatusReport reencode(const protocol::StatusReading &r) {
    namespace flag = protocol::status_flag;
    protocol::StatusReport report{};
    for (int i = 0; i < 5; ++i) {
        // The lowest byte goes first: 0x0102030405 becomes 05 04 03 02 01 in bytes 1 to 5.
        report[1 + i] = static_cast<std::uint8_t>(r.frequencyMillihertz >> (8 * i));
    }
    // The power follows in the same order, so 0x1234 gives 34 in byte 6 and 12 in byte 7.
    report[6] = static_cast<std::uint8_t>(r.powerMicrowatts);
    report[7] = static_cast<std::uint8_t>(r.powerMicrowatts >> 8);
    // The flags and the charge-pump index share this byte. An index above 3 would spill into
    // neighbouring bits, which is why the caller checks its range before re-encoding.
    report[8] = static_cast<std::uint8_t>(
        (r.externalClock ? flag::ExternalClock : 0) |
        (r.powerSupplyAttached ? flag::PowerSupply : 0) | (r.ackBit ? flag::Ack : 0) |
        (r.frontPanelControl ? flag::FrontPanel : 0) | (r.pllActive ? flag::PllActive : 0) |
        (r.chargePumpIndex << flag::ChargePumpShift) |
        (r.correctionActive ? flag::CorrectionActive : 0));
    return report;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    dds::fuzz::requireCommaLocale();
    return 0;
}

// The first 9 bytes are the report (missing ones read as the zeros of a failed read).
// Byte 0, the report number, means nothing to the decoder; its low bit picks the locale.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    protocol::StatusReport report{};
    // Bytes beyond the report's size are ignored, and a short input leaves the rest at zero.
    std::copy_n(data, std::min(size, report.size()), report.begin());
    const bool comma = report[0] & 1;
    dds::fuzz::useLocale(comma);

    const protocol::StatusReading reading = protocol::decodeStatus(report);
    check(reading.frequencyMillihertz < (std::uint64_t{1} << 40), "frequency wider than 40 bits");
    check(reading.chargePumpIndex <= 3, "charge-pump index above 3");
    // Byte 0 is not part of the reading and reencode leaves it at zero, so it is cleared here
    // before the comparison.
    protocol::StatusReport expected = report;
    expected[0] = 0;
    check(reencode(reading) == expected, "decoder lost bits");

    const status::StatusTexts texts = status::describeStatus(reading);
    check(endsWith(texts.frequency, " MHz") && hasNoNonNumber(texts.frequency), "frequency text");
    check(endsWith(texts.power, " dBm") && hasNoNonNumber(texts.power), "power text");
    const char separator = comma ? ',' : '.';
    check(texts.frequency.find(separator) != std::string::npos, "frequency separator");
    // Zero power has no finite value in dBm, so its text is not required to contain a separator.
    check(reading.powerMicrowatts == 0 || texts.power.find(separator) != std::string::npos,
          "power separator");
    check(texts.pll == (reading.pllActive ? "PLL active" : "PLL inactive"), "PLL text");
    check(texts.chargePump.rfind("Charge pump current: ", 0) == 0, "charge-pump text");
    // The warning text and the flag are opposites: the text is empty exactly when the supply is
    // attached.
    check(texts.powerSupplyPresent == reading.powerSupplyAttached &&
              texts.powerSupply.empty() == reading.powerSupplyAttached,
          "power-supply text");

    // The top bit of byte 0 supplies the previous acknowledge bit, so the inputs reach all four
    // pairs of old and new bit.
    std::uint8_t lastAckBit = report[0] >> 7;
    const std::uint8_t before = lastAckBit;
    const std::string ack = status::acknowledge(lastAckBit, reading.ackBit);
    // A change in either direction counts: 1 before and 0 now gives "OK", while 1 and 1 gives an
    // empty text. The bit passed in must then hold the new value, ready for the next comparison.
    check(ack == (before != reading.ackBit ? "OK" : ""), "acknowledge text");
    check(lastAckBit == (reading.ackBit ? 1 : 0), "acknowledge bit kept");

    dds::fuzz::useLocale(false);
    return 0;
}
