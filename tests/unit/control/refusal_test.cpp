// SPDX-License-Identifier: MIT
// Which value a page refuses, and the words a front end gets for it.

#include "page_checks.h"

#include "control/page_fields.h"
#include "control/refusal.h"
#include "support/comma_locale.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace control_cases;
using dds::control::Refusal;
using Why = dds::control::RefusalReason;

// Runs the whole page and keeps only its refusal, so the cases below test the order in which the
// page looks at its fields as well as the single rule.
std::optional<Refusal> manual(dds::control::ManualInputs inputs) {
    return dds::control::manualSet(inputs).refused;
}

// Starts from the default texts and overwrites whole presets. The number in each pair counts from
// 1 and must be one the page has, since it indexes the array directly after the subtraction. The
// order of the pairs has no influence on which field is refused first.
std::optional<Refusal> presets(std::vector<std::pair<int, dds::control::PresetTexts>> changes) {
    dds::control::PresetsInputs inputs;
    for (auto &[preset, texts] : changes)
        inputs.presets[preset - 1] = std::move(texts);
    return dds::control::presetsSet(inputs).refused;
}

// Here the number in each pair counts from 0 and is the same index the refusal reports; field i
// belongs to 10 × (i + 1) MHz, so 4 is 50 MHz and 11 is 120 MHz.
std::optional<Refusal> correction(std::vector<std::pair<int, std::string>> changes) {
    return dds::control::correctionSet({correctionTextsWith(correctionInitialTexts(), changes)})
        .refused;
}

std::optional<Refusal> sweep(dds::control::SweepInputs inputs) {
    return dds::control::sweepStart(inputs).refused;
}

// One row of the table. The call is stored as a function and made only inside the test loop, so a
// failure falls under the trace of its own case.
struct RefusalCase {
    const char *name;
    std::function<std::optional<Refusal>()> run;
    std::optional<Refusal> expected; // nothing: the page takes every value as typed
};

// The index is the field's place in its page's order of checking, counted from 0. For presets that
// is 2 × (n - 1) for the frequency of preset n and one more for its power, so the frequency of
// preset 3 is 4.
Refusal refusal(std::string field, std::size_t index, std::string typed, std::string range,
                std::string unit, Why why) {
    return {std::move(field), index, std::move(typed), std::move(range), std::move(unit), why};
}

// Built on the first call and kept for the rest of the run, so the returned reference stays valid.
// An empty expected value in a row means that nothing may be refused.
const std::vector<RefusalCase> &refusalCases() {
    static const std::vector<RefusalCase> cases = {
        // Manual settings: the frequency's range and unit are those of the selected item.
        {"manual: initial texts", [] { return manual({}); }, {}},
        {"manual: bounds",
         [] {
             // Both limits belong to the range: the highest frequency and the lowest power are
             // taken as typed.
             return manual({"200", UnitMHz, "-25", Internal, Software});
         },
         {}},
        {"manual: lone separator is 0 dBm",
         [] {
             return manual({"5.", UnitMHz, ".", Internal, Software});
         },
         {}},
        {"manual: above 200 MHz",
         [] {
             // Only 0.1 Hz above the limit, which must still be noticed and not rounded away.
             return manual({"200.0000001", UnitMHz, "10", Internal, Software});
         },
         refusal("frequency", 0, "200.0000001", "1 to 200", "MHz", Why::OutOfRange)},
        {"manual: 100 with Hz",
         [] {
             // The same typed 100 would be valid in MHz; the limits are scaled to the selected
             // unit before the comparison.
             return manual({"100", UnitHz, "10", Internal, Software});
         },
         refusal("frequency", 0, "100", "1000000 to 200000000", "Hz", Why::OutOfRange)},
        {"manual: 100 with kHz",
         [] {
             return manual({"100", UnitKHz, "10", Internal, Software});
         },
         refusal("frequency", 0, "100", "1000 to 200000", "kHz", Why::OutOfRange)},
        {"manual: no unit selected is Hz",
         [] {
             // With no item selected the text is read in Hz, and the refusal names Hz with its
             // limits.
             return manual({"100", NoItem, "10", Internal, Software});
         },
         refusal("frequency", 0, "100", "1000000 to 200000000", "Hz", Why::OutOfRange)},
        {"manual: comma",
         [] {
             // Without the comma locale a comma is no separator, so this is not a number at all;
             // the fixture further down covers the opposite setting.
             return manual({"12,5", UnitMHz, "10", Internal, Software});
         },
         refusal("frequency", 0, "12,5", "1 to 200", "MHz", Why::NotANumber)},
        {"manual: power below",
         [] {
             return manual({"1", UnitMHz, "-26", Internal, Software});
         },
         refusal("power", 1, "-26", "-25 to 10", "dBm", Why::OutOfRange)},
        {"manual: empty power",
         [] {
             // Empty text is not read as zero, unlike the lone separator above.
             return manual({"1", UnitMHz, "", Internal, Software});
         },
         refusal("power", 1, "", "-25 to 10", "dBm", Why::NotANumber)},
        {"manual: the frequency before the power",
         [] {
             // The power 11 is out of range as well, but only the first field in page order is
             // reported.
             return manual({"abc", UnitKHz, "11", External, FrontPanel});
         },
         refusal("frequency", 0, "abc", "1000 to 200000", "kHz", Why::NotANumber)},

        // Presets: refused in the page's order, frequency then power of each preset.
        {"presets: initial texts", [] { return presets({}); }, {}},
        {"presets: preset 3 frequency",
         [] {
             return presets({{3, {"abc", "10"}}});
         },
         refusal("preset 3 frequency", 4, "abc", "1 to 200", "MHz", Why::NotANumber)},
        {"presets: preset 2 power before preset 4 frequency",
         [] {
             // Preset 4 is listed first and is also wrong, yet the power of preset 2 has the lower
             // index, 3 against 6.
             return presets({{4, {"200.5", "10"}}, {2, {"20", "-30"}}});
         },
         refusal("preset 2 power", 3, "-30", "-25 to 10", "dBm", Why::OutOfRange)},
        {"presets: a frequency below 1",
         [] {
             return presets({{1, {"0.5", "3"}}});
         },
         refusal("preset 1 frequency", 0, "0.5", "1 to 200", "MHz", Why::OutOfRange)},

        // Power correction: whole microwatts; a fraction is refused in its field's turn,
        // before a later value out of range.
        {"correction: initial texts", [] { return correction({}); }, {}},
        {"correction: zero and minus zero",
         [] {
             // Zero is inside the range, and the minus sign of "-0" does not make it negative.
             return correction({{0, "0"}, {11, "-0"}});
         },
         {}},
        {"correction: above",
         [] {
             return correction({{11, "10001"}});
         },
         refusal("correction at 120 MHz", 11, "10001", "0 to 10000", "uW", Why::OutOfRange)},
        {"correction: not whole",
         [] {
             // 8000.5 lies within 0 to 10000, so the reason has to be the fraction and not the
             // range.
             return correction({{4, "8000.5"}});
         },
         refusal("correction at 50 MHz", 4, "8000.5", "0 to 10000", "uW", Why::NotAWholeNumber)},
        {"correction: first in field order",
         [] {
             // Field 2 comes before field 8 although the pairs are given the other way round; the
             // reasons differ, so a wrong order shows in both index and reason.
             return correction({{8, "x"}, {2, "7.5"}});
         },
         refusal("correction at 30 MHz", 2, "7.5", "0 to 10000", "uW", Why::NotAWholeNumber)},
        {"correction: a range refusal before a later fraction",
         [] {
             // Both kinds of refusal share one pass over the fields: field 1 is out of range and
             // wins over the fraction in field 9.
             return correction({{1, "-5"}, {9, "7.5"}});
         },
         refusal("correction at 20 MHz", 1, "-5", "0 to 10000", "uW", Why::OutOfRange)},
        {"correction: 1.",
         [] {
             // The value is 1, but the written separator alone makes it not whole. The manual
             // frequency takes "5." because it needs no whole number.
             return correction({{0, "1."}});
         },
         refusal("correction at 10 MHz", 0, "1.", "0 to 10000", "uW", Why::NotAWholeNumber)},
        {"correction: lone separator",
         [] {
             // A lone separator passes as 0 dBm in a power field; here it counts as a number that
             // is not written whole.
             return correction({{10, "."}});
         },
         refusal("correction at 110 MHz", 10, ".", "0 to 10000", "uW", Why::NotAWholeNumber)},

        // Sweep: time, power, start, step, stop; the time a whole number of ms.
        {"sweep: initial texts", [] { return sweep({}); }, {}},
        {"sweep: limits",
         [] {
             // Four of the five fields sit exactly on a limit, among them the smallest step,
             // 0.0000001 MHz or 0.1 Hz. The stop lies below the start, and that is not refused.
             return sweep({"60000", "-25", "200", "0.0000001", "1"});
         },
         {}},
        {"sweep: time below",
         [] {
             return sweep({"5", "10", "1", "1", "150"});
         },
         refusal("time", 0, "5", "10 to 60000", "ms", Why::OutOfRange)},
        {"sweep: time not whole",
         [] {
             // The time is the only sweep field that must be whole; the others take fractions.
             return sweep({"1000.5", "10", "1", "1", "150"});
         },
         refusal("time", 0, "1000.5", "10 to 60000", "ms", Why::NotAWholeNumber)},
        {"sweep: 60000.0 before a bad power",
         [] {
             // The value equals the upper limit, so only the way it is written can be refused.
             // That must happen before the power "abc" is looked at.
             return sweep({"60000.0", "abc", "1", "1", "150"});
         },
         refusal("time", 0, "60000.0", "10 to 60000", "ms", Why::NotAWholeNumber)},
        {"sweep: power",
         [] {
             return sweep({"1000", "12", "1", "1", "150"});
         },
         refusal("power", 1, "12", "-25 to 10", "dBm", Why::OutOfRange)},
        {"sweep: start",
         [] {
             return sweep({"1000", "10", "0", "1", "150"});
         },
         refusal("start", 2, "0", "1 to 200", "MHz", Why::OutOfRange)},
        {"sweep: step too small",
         [] {
             // A tenth of the smallest step. The range text has to show that small limit in plain
             // digits.
             return sweep({"1000", "10", "1", "0.00000001", "150"});
         },
         refusal("step", 3, "0.00000001", "0.0000001 to 200", "MHz", Why::OutOfRange)},
        {"sweep: stop",
         [] {
             return sweep({"1000", "10", "1", "1", "250"});
         },
         refusal("stop", 4, "250", "1 to 200", "MHz", Why::OutOfRange)},
    };
    return cases;
}

// Each row must agree on whether there is a refusal, and then on all six of its parts. The check
// for presence comes first because the later lines read both optionals.
TEST(Refusals, FirstRefusedFieldOfEachPage) {
    for (const RefusalCase &c : refusalCases()) {
        SCOPED_TRACE(c.name);
        const std::optional<Refusal> refused = c.run();
        ASSERT_EQ(refused.has_value(), c.expected.has_value());
        // Both sides are empty here, so nothing is left to compare.
        if (!refused)
            continue;
        EXPECT_EQ(refused->field, c.expected->field);
        EXPECT_EQ(refused->index, c.expected->index);
        EXPECT_EQ(refused->typed, c.expected->typed);
        EXPECT_EQ(refused->range, c.expected->range);
        EXPECT_EQ(refused->unit, c.expected->unit);
        EXPECT_EQ(refused->why, c.expected->why);
    }
}

// A value is refused exactly when the window would have written its fallback, or would
// have stopped on it as not a whole number: checked against every page's shared table.
TEST(Refusals, ExactlyWhereTheWindowReplacesOrStops) {
    for (const ManualCase &c : manualCases()) {
        SCOPED_TRACE(c.name);
        const auto refused = dds::control::manualSet(c.inputs).refused;
        const bool frequency = c.frequencyAfter != c.inputs.frequency;
        const bool power = c.powerAfter != c.inputs.power;
        // The case tables hold the texts before and after validation, so a changed text marks a
        // replaced field. This ties the refusals to the same tables the page tests use.
        ASSERT_EQ(refused.has_value(), frequency || power);
        if (refused) {
            // When both fields were replaced, the frequency must be the one reported.
            EXPECT_EQ(refused->index, frequency ? dds::control::ManualFrequencyIndex
                                                : dds::control::ManualPowerIndex);
        }
    }
    for (const PresetsCase &c : presetsCases()) {
        SCOPED_TRACE(c.name);
        std::optional<std::size_t> first;
        // Runs backwards and lets later writes win, so the value left at the end is the first
        // replaced field in page order. Within a preset the power is tested before the frequency
        // for the same reason: preset 2 with both replaced ends on its frequency.
        for (int n = 4; n >= 1; --n) {
            const auto &in = c.inputs.presets[n - 1];
            const auto &after = c.textsAfter[n - 1];
            if (after.power != in.power)
                first = dds::control::presetPowerIndex(n);
            if (after.frequency != in.frequency)
                first = dds::control::presetFrequencyIndex(n);
        }
        const auto refused = dds::control::presetsSet(c.inputs).refused;
        // Compared as optionals, so a refusal where nothing was replaced fails just like a wrong
        // index.
        EXPECT_EQ(refused ? std::optional(refused->index) : std::nullopt, first);
    }
    for (const CorrectionCase &c : correctionCases()) {
        SCOPED_TRACE(c.name);
        const auto refused = dds::control::correctionSet(c.inputs).refused;
        const bool replaced = c.textsAfter != c.inputs.values;
        // A fraction ends the page with an error and may leave the texts unchanged, so a changed
        // text alone would miss it.
        ASSERT_EQ(refused.has_value(), replaced || c.error.has_value());
        if (refused && refused->why == Why::NotAWholeNumber) {
            // The page's error quotes the same text that the refusal keeps as typed, so the two
            // must name the same field's value.
            EXPECT_EQ("'" + refused->typed + "' is not a valid integer value", c.error);
        }
    }
    for (const SweepCase &c : sweepCases()) {
        SCOPED_TRACE(c.name);
        const auto &in = c.inputs;
        const auto &after = c.textsAfter;
        const bool replaced = in.time != after.time || in.power != after.power ||
                              in.start != after.start || in.step != after.step ||
                              in.stop != after.stop;
        // Only the presence is compared here; the index and reason for this page are pinned by the
        // case table above.
        EXPECT_EQ(dds::control::sweepStart(in).refused.has_value(), replaced);
    }
    // These cases all stop on the time, the field that must be whole, so the index and reason are
    // the same for each.
    for (const SweepErrorCase &c : sweepErrorCases()) {
        SCOPED_TRACE(c.name);
        const auto refused = dds::control::sweepStart(c.inputs).refused;
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->index, dds::control::SweepTimeIndex);
        EXPECT_EQ(refused->why, Why::NotAWholeNumber);
    }
}

// The refusal keeps the text as the page was given it, separator and all.
class RefusalsWithComma : public CommaLocale {};

// With the comma as separator the roles swap: "12,5" is accepted and "12.5" is not a number.
TEST_F(RefusalsWithComma, TheLocaleSeparatorIsANumber) {
    EXPECT_FALSE(manual({"12,5", UnitMHz, "-2,5", Internal, Software}));
    const auto point = manual({"12.5", UnitMHz, "10", Internal, Software});
    ASSERT_TRUE(point);
    EXPECT_EQ(point->why, Why::NotANumber);
    const auto above = manual({"300,5", UnitMHz, "10", Internal, Software});
    ASSERT_TRUE(above);
    // The text must come back with its comma and not as a number formatted again.
    EXPECT_EQ(above->typed, "300,5");
    EXPECT_EQ(above->why, Why::OutOfRange);
}

// A front end checks values of its own under the same rule.
TEST(Refusals, ValuesOfAFrontEndsOwn) {
    // The last member asks for a whole number, which is why 1.5 is refused below although it lies
    // within the limits.
    const dds::control::FieldSpec count{"--count", {1, 2'000'000'000, 1}, "points", true};
    EXPECT_FALSE(dds::control::refusalOf("2000000000", count));
    // Reasons are told apart by how far the text gets: no number, then not whole, then out of
    // range. An exponent is not accepted, so "1e3" is not a number instead of 1000.
    const std::pair<std::string, Why> refused[] = {
        {"0", Why::OutOfRange}, {"2000000001", Why::OutOfRange}, {"1.5", Why::NotAWholeNumber},
        {"", Why::NotANumber},  {"1e3", Why::NotANumber},
    };
    for (const auto &[typed, why] : refused) {
        // The index is the caller's own and must come back unchanged; 7 is any number that a
        // default would not give.
        const auto refusal = dds::control::refusalOf(typed, count, 7);
        ASSERT_TRUE(refusal) << typed;
        EXPECT_EQ(refusal->why, why) << typed;
        EXPECT_EQ(refusal->index, 7U);
        EXPECT_EQ(refusal->range, "1 to 2000000000");
        EXPECT_EQ(refusal->unit, "points");
    }
}

// These texts build the range shown in a refusal, so they must have no exponent and no padding
// zeros: 200000000 and 0.0000001 are written out in full.
TEST(Refusals, ShortestLimits) {
    const std::pair<double, std::string> cases[] = {
        {0.0000001, "0.0000001"}, {-25, "-25"},   {60000, "60000"}, {200'000'000, "200000000"},
        {0.001, "0.001"},         {12.5, "12.5"}, {0, "0"},         {-0.5, "-0.5"},
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(dds::control::limitText(value), text);
}

} // namespace
