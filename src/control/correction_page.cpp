// SPDX-License-Identifier: MIT
#include "control/correction_page.h"

#include "control/page_common.h"
#include "control/page_fields.h"
#include "entry/number_text.h"
#include "protocol/report_codec.h"

namespace dds::control {

using detail::unvalidated;
using detail::validateField;

namespace {
// A correction point carries its value in the power field; the frequency field is unused.
constexpr std::int64_t CorrectionFrequency = 0;
} // namespace

CorrectionResult correctionSet(const CorrectionInputs &inputs) {
    CorrectionResult result;
    result.page = Page::Correction;
    for (std::size_t i = 0; i < inputs.values.size(); ++i)
        result.values[i] = unvalidated(inputs.values[i]);
    try {
        for (std::size_t i = 0; i < inputs.values.size(); ++i)
            result.values[i] =
                validateField(inputs.values[i], page_fields::correctionValue(static_cast<int>(i)),
                              i, result.refused);

        // Every point is read before the first report is issued: a value that is not a
        // whole number must not leave the generator with half a new table.
        std::array<std::int32_t, protocol::CorrectionPointCount> points{};
        for (int point = 0; point < protocol::CorrectionPointCount; ++point)
            points[point] = entry::StrToInt(result.values[correctionFieldOf(point)].text);

        for (int point = 0; point < protocol::CorrectionPointCount; ++point) {
            const auto code = static_cast<std::uint8_t>(protocol::CMD_CORRECTION + point);
            result.reports.push_back(
                protocol::encodeCommand(code, CorrectionFrequency, points[point]));
        }
        const std::uint8_t state = inputs.correctionOn ? 1 : 0;
        result.reports.push_back(protocol::encodeCorrectionState(state, detail::ApplySetting));
    } catch (const entry::ConversionError &error) {
        result.error = error.what();
    }
    return result;
}

} // namespace dds::control
