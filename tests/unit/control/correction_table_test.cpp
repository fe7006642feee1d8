/*
 * Checks how twelve correction texts become the thirteen values, codes and on/off state meant for
 * the generator. The tests share one set of valid texts and alter copies of it, so each case
 * differs from a good table only in the fields it names. Conversion is all or nothing: it yields a
 * full table or throws a ConversionError quoting the offending text.
 */
#include "control/correction_table.h"

#include "entry/number_text.h"

#include <gtest/gtest.h>

namespace {

using dds::control::CorrectionTexts;
using dds::control::correctionValues;

const CorrectionTexts initialTexts = {"8000", "6800", "6800", "7100", "7500", "7900",
                                      "8100", "8500", "9000", "9200", "9400", "10000"};

TEST(CorrectionTable, ThirteenPointsFromTwelveFields) {
    // Field 0 fills points 0 and 1, hence 8000 twice. From there point p comes from field p - 1,
    // so the two 6800s are separate fields that happen to be equal.
    const dds::control::CorrectionValues expected = {8000, 8000, 6800, 6800, 7100, 7500, 7900,
                                                     8100, 8500, 9000, 9200, 9400, 10000};
    EXPECT_EQ(correctionValues(initialTexts), expected);

    // The codes run without a gap from 37 for point 0 to 49 for point 12.
    for (int point = 0; point < dds::protocol::CorrectionPointCount; ++point)
        EXPECT_EQ(dds::control::correctionCode(point), 37 + point);
    EXPECT_EQ(dds::control::correctionFieldOf(0), 0);
    EXPECT_EQ(dds::control::correctionFieldOf(1), 0);
    EXPECT_EQ(dds::control::correctionFieldOf(2), 1);
    EXPECT_EQ(dds::control::correctionFieldOf(12), 11);
}

TEST(CorrectionTable, WholeNumbersOnly) {
    auto texts = initialTexts;
    texts[0] = "0";
    // A signed zero still counts as a whole number and comes out as plain 0, at point 12.
    texts[11] = "-0";
    const auto values = correctionValues(texts);
    EXPECT_EQ(values[0], 0);
    EXPECT_EQ(values[1], 0);
    EXPECT_EQ(values[12], 0);
}

// A value that is not a whole number rejects the whole table, naming the first bad field in
// point order, so nothing is sent.
TEST(CorrectionTable, NonWholeValueRejectsTheTable) {
    struct Case {
        int field;
        std::string text;
        int laterField;
    };
    // laterField is behind field in each case and is made invalid too. With "8000.5" in field 4
    // and "7.5" in field 9, the message must quote "8000.5".
    const Case cases[] = {{4, "8000.5", 9}, {0, "1.", 11}, {10, ".", 11}};
    for (const auto &c : cases) {
        auto texts = initialTexts;
        texts[c.field] = c.text;
        texts[c.laterField] = "7.5";
        try {
            correctionValues(texts);
            // Without this a conversion that does not throw would skip the catch block and pass
            // unnoticed.
            ADD_FAILURE() << c.text << " was accepted";
        } catch (const dds::entry::ConversionError &e) {
            EXPECT_EQ(std::string(e.what()), "'" + c.text + "' is not a valid integer value");
        }
    }
}

TEST(CorrectionTable, StateFollowsTheCheckBox) {
    EXPECT_EQ(dds::control::correctionState(true), 1);
    EXPECT_EQ(dds::control::correctionState(false), 0);
}

} // namespace
