/*
 * Converts the twelve field texts to the thirteen point values, so the first text is parsed twice,
 * for points 0 and 1.
 */
#include "control/correction_table.h"

#include "entry/number_text.h"

namespace dds::control {

CorrectionValues correctionValues(const CorrectionTexts &texts) {
    CorrectionValues values{};
    for (int point = 0; point < protocol::CorrectionPointCount; ++point)
        values[point] = entry::StrToInt(texts[correctionFieldOf(point)]);
    return values;
}

} // namespace dds::control
