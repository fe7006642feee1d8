// SPDX-License-Identifier: MIT
// Files the reader refuses: each gives exactly one message and no setup at all.
#include "results.h"
#include "setup/setup_reader.h"
#include "setup_texts.h"
#include "support/case_names.h"
#include "support/comma_locale.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace dds::setup;
using namespace dds::setup::test;

// Feeds broken setup texts to readSetup and compares the message that comes back, character for
// character, with the expected one. Some rows write out or cut their text themselves; others go
// through helpers: templateWith and manualWith make one edit in the full template, while
// sweepWithPlan, listPlan and levelPlan wrap a plan in a file that holds only a sweep page. Beside
// the table, one test reads the starting files without a refusal, so a row's edit is what gets it
// refused. Another runs the reader in a locale whose decimal separator is a comma.
struct BadFile {
    // Goes through caseNames into the test's name. Keep it different from the other rows' names,
    // as googletest does not accept two equal names in one suite.
    std::string name;
    // The whole file as bytes, which need not be valid UTF-8: one row puts a 0xff into the
    // frequency.
    std::string text;
    // The full message with its "setup: " prefix. It is compared for equality, so changing a word
    // or a limit in the reader's messages means changing the rows here too.
    std::string error;
};

// Has to match the template byte for byte, indentation included, because manualWith has
// templateWith look it up there. The block is needed since "power": "10" occurs six times in the
// template, and only the surrounding lines tie an edit to the manual page. It ends after the
// power, so rows that change the clock or the control word call templateWith directly.
const std::string Manual = R"(    "manual": {
        "frequency": "100",
        "unit": "MHz",
        "power": "10",)";

// The template with `from` replaced by `to` in the manual page only.
std::string manualWith(std::string_view from, std::string_view to) {
    // The edit is made in a copy, as the untouched block is still needed below to find its place
    // in the template.
    std::string manual = Manual;
    // The first match is taken without a check that it is the only one, unlike in templateWith.
    // `from` must therefore name its place fully: a bare 10 would hit the start of the frequency's
    // 100, while "power": "10" reaches the power.
    const std::size_t at = manual.find(from);
    // A missed edit yields a text that starts with '<' and is no JSON, so the row fails on an
    // unexpected message. Returning the block unchanged would test the unedited template instead.
    if (at == std::string::npos)
        return "<'" + std::string(from) + "' is not in the manual page>";
    // The lengths may differ, and an empty `to` deletes: the row without a unit leaves a line of
    // spaces behind, which JSON allows.
    manual.replace(at, from.size(), to);
    return templateWith(Manual, manual);
}

// Brings its own key, as listPlan expects. Both points are within the limits, 10 MHz at 0 dBm and
// 20 MHz at -3 dBm, since this list serves to show that listPlan's wrapping is accepted.
const std::string ListOfTwo =
    R"("list": [{"frequency": "10", "power": "0"}, {"frequency": "20", "power": "-3"}])";

// `list` is a whole member, key and value, with no comma at either end: the text around it
// supplies both commas. It goes in as it stands, so a row can also pass a member of the wrong
// type.
std::string listPlan(std::string_view list) {
    return sweepWithPlan(R"({"kind": "list", )" + std::string(list) +
                         R"(, "shape": "sawtooth", "direction": "up", "runs": "0"})");
}

// `step` lands between quotes without escaping, so it must be plain number text. The levels span
// 20 dB: "2" gives 11 points from -20 to 0 dBm, and "0" would never reach the end. The tiny step
// of 1e-22 asks for about 2e23 points, more than a 64-bit integer holds, and still has to end in
// the refusal for more than 10000 points.
std::string levelPlan(std::string_view step) {
    return sweepWithPlan(R"({"kind": "level", "frequency": "10", "level_start": "-20", )"
                         R"("level_stop": "0", "level_step": ")" +
                         std::string(step) +
                         R"(", "shape": "sawtooth", "direction": "up", "runs": "0"})");
}

// Gives the same rows in the same order on each call. The instantiation below depends on that, as
// it asks once for the values and once for their names. The rows are built on the first call out
// of Manual and TemplateText, so both strings must be initialised by then.
const std::vector<BadFile> &badFiles() {
    static const std::vector<BadFile> cases = {
        // Not a setup at all.
        {"empty", "", "setup: the file is empty"},
        {"blank lines", "\n  \n\t\n", "setup: the file is empty"},
        {"not JSON", "frequency=100\n", "setup: not JSON at line 1: this is not a JSON value"},
        {"broken at line 3", templateWith(R"("version": 1)", R"("version" 1)"),
         "setup: not JSON at line 3: a ':' is missing after a key"},
        {"truncated between pages", TemplateText.substr(0, TemplateText.find(R"("pll")")),
         "setup: not JSON at line 28: the file ends early (cut short?)"},
        {"truncated in a text", TemplateText.substr(0, TemplateText.find("panel setup")),
         "setup: not JSON at line 2: the file ends early (cut short?)"},
        {"more after the end", TemplateText + "{}\n",
         "setup: not JSON at line 34: something follows the end of the setup"},
        {"not UTF-8", manualWith(R"("100")", "\"1\xff\""),
         "setup: not JSON at line 5: the text is not UTF-8"},
        {"nested too deeply", std::string(2000, '['),
         "setup: not JSON at line 1: it is nested too deeply"},
        {"2 MiB", TemplateText + std::string(2 * 1024 * 1024, ' '),
         "setup: the file is larger than 1 MiB"},
        {"a list", "[]\n", "setup: not a dds-panel setup: the file holds a list, not an object"},
        {"no format", R"({"version": 1})", R"(setup: not a dds-panel setup: it has no "format")"},
        {"another format", templateWith("dds-panel setup", "dds-panel sweep"),
         "setup: not a dds-panel setup: its format is 'dds-panel sweep'"},
        {"format as a number", R"({"format": 1, "version": 1})",
         "setup: not a dds-panel setup: its format is a number"},
        {"no version", R"({"format": "dds-panel setup"})", "setup: version is missing"},
        {"version 2", templateWith(R"("version": 1)", R"("version": 2)"),
         "setup: version 2 is not supported"},
        {"version 1.5", templateWith(R"("version": 1)", R"("version": 1.5)"),
         "setup: version 1.5 is not supported"},
        {"version as text", templateWith(R"("version": 1)", R"("version": "1")"),
         "setup: version must be a number (1), not text"},

        // Keys this version does not know, and keys out of place.
        {"unknown key at the top", templateWith(R"("version": 1,)", R"("version": 1, "foo": {},)"),
         "setup: unknown key 'foo' (a newer file?)"},
        {"unknown key in a page",
         templateWith(R"("control": "software")", R"("control": "software", "foo": "1")"),
         "setup: unknown key 'foo' in 'manual' (a newer file?)"},
        {"unknown key in a preset",
         templateWith(R"({"frequency": "20", "power": "10"})",
                      R"({"frequency": "20", "power": "10", "name": "b"})"),
         "setup: unknown key 'name' in 'preset 2' (a newer file?)"},
        {"unknown key in the plan",
         sweepWithPlan(R"({"kind": "step", "shape": "sawtooth", "direction": "up", "runs": "0", )"
                       R"("repeat": "1"})"),
         "setup: unknown key 'repeat' in 'sweep plan' (a newer file?)"},
        {"unknown key in a list point",
         listPlan(R"("list": [{"frequency": "10", "power": "0", "hold": "1"}])"),
         "setup: unknown key 'hold' in 'sweep list point 1' (a newer file?)"},
        {"a key of another kind",
         sweepWithPlan(R"({"kind": "level", "points": "3", "shape": "sawtooth", )"
                       R"("direction": "up", "runs": "0"})"),
         "setup: key 'points' in 'sweep plan' does not go with kind 'level'"},

        // The shape of the pages.
        {"a number as a JSON number", manualWith(R"("power": "10")", R"("power": 10)"),
         R"(setup: manual power must be text in quotes, not a number (write numbers as typed, e.g. "10"))"},
        {"a correction value as a JSON number", templateWith(R"(["8000",)", "[8000,"),
         R"(setup: correction at 10 MHz must be text in quotes, not a number (write numbers as typed, e.g. "10"))"},
        {"a word as true", templateWith(R"("state": "on")", R"("state": true)"),
         "setup: correction state must be text in quotes, not true or false"},
        {"a field left out", manualWith(R"("unit": "MHz",)", ""), "setup: manual unit is missing"},
        {"a page as text", R"({"format": "dds-panel setup", "version": 1, "manual": "100 MHz"})",
         "setup: manual must be an object, not text"},
        {"three presets",
         templateWith(R"(,
        {"frequency": "40", "power": "10"})",
                      ""),
         "setup: presets must hold 4 presets, not 3"},
        {"eleven correction values", templateWith(R"(, "10000"])", "]"),
         "setup: correction values must hold 12 values (10, 20, ... 120 MHz), not 11"},
        {"a list that is not one", listPlan(R"("list": {"frequency": "10"})"),
         "setup: sweep list must be a list, not an object"},

        // Values the window would replace by its fallback, page by page.
        {"manual frequency in MHz", manualWith(R"("100")", R"("300")"),
         "setup: manual frequency '300' with MHz is out of range (allowed: 1 to 200 MHz)"},
        {"manual frequency in kHz", manualWith(R"("MHz")", R"("kHz")"),
         "setup: manual frequency '100' with kHz is out of range (allowed: 1000 to 200000 kHz)"},
        {"manual power", manualWith(R"("power": "10")", R"("power": "10.5")"),
         "setup: manual power '10.5' is out of range (allowed: -25 to 10 dBm)"},
        {"manual power not a number", manualWith(R"("power": "10")", R"("power": "ten")"),
         "setup: manual power 'ten' is not a number (allowed: -25 to 10 dBm)"},
        {"a comma as the separator", manualWith(R"("100")", R"("12,5")"),
         "setup: manual frequency '12,5' with MHz is not a number (allowed: 1 to 200 MHz)"},
        {"an exponent", manualWith(R"("100")", R"("1e2")"),
         "setup: manual frequency '1e2' with MHz is not a number (allowed: 1 to 200 MHz)"},
        {"a long text is cut in the message",
         manualWith(R"("100")", "\"" + std::string(500, '7') + "\""),
         "setup: manual frequency '" + std::string(40, '7') +
             "...' with MHz is out of range (allowed: 1 to 200 MHz)"},
        {"sweep time with a fraction", templateWith(R"("time": "1000")", R"("time": "1000.5")"),
         "setup: sweep time '1000.5' is not a whole number (allowed: 10 to 60000 ms)"},
        {"sweep step", templateWith(R"("step": "1")", R"("step": "0")"),
         "setup: sweep step '0' is out of range (allowed: 0.0000001 to 200 MHz)"},
        {"sweep stop", templateWith(R"("stop": "150")", R"("stop": "201")"),
         "setup: sweep stop '201' is out of range (allowed: 1 to 200 MHz)"},
        {"preset frequency",
         templateWith(R"({"frequency": "20", "power": "10"})",
                      R"({"frequency": "300", "power": "10"})"),
         "setup: preset 2 frequency '300' is out of range (allowed: 1 to 200 MHz)"},
        {"preset power",
         templateWith(R"({"frequency": "40", "power": "10"})",
                      R"({"frequency": "40", "power": "-26"})"),
         "setup: preset 4 power '-26' is out of range (allowed: -25 to 10 dBm)"},
        {"correction value", templateWith(R"("7500")", R"("20000")"),
         "setup: correction at 50 MHz '20000' is out of range (allowed: 0 to 10000 uW)"},
        {"correction value with a fraction", templateWith(R"("7500")", R"("7500.5")"),
         "setup: correction at 50 MHz '7500.5' is not a whole number (allowed: 0 to 10000 uW)"},

        // Words not in their lists.
        {"unit GHz", manualWith(R"("MHz")", R"("GHz")"),
         "setup: manual unit 'GHz' is not one of Hz, kHz, MHz"},
        {"unit in other letters", manualWith(R"("MHz")", R"("mhz")"),
         "setup: manual unit 'mhz' is not one of Hz, kHz, MHz"},
        {"clock", templateWith(R"("internal")", R"("ext")"),
         "setup: manual clock 'ext' is not one of internal, external"},
        {"control", templateWith(R"("software")", R"("front panel")"),
         "setup: manual control 'front panel' is not one of software, panel"},
        {"correction state", templateWith(R"("state": "on")", R"("state": "yes")"),
         "setup: correction state 'yes' is not one of off, on"},
        {"multiplier", templateWith(R"("multiplier": "5")", R"("multiplier": "3")"),
         "setup: pll multiplier '3' is not one of off, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, "
         "16, 17, 18, 19, 20"},
        {"pump", templateWith(R"("pump": "150")", R"("pump": "150 uA")"),
         "setup: pll pump '150 uA' is not one of 75, 100, 125, 150"},
        {"fs", templateWith(R"("fs": "400")", R"("fs": "300")"),
         "setup: pll fs '300' is not one of 400, 320"},
        {"sweep kind",
         sweepWithPlan(R"({"kind": "sine", "shape": "sawtooth", "direction": "up", "runs": "0"})"),
         "setup: sweep plan kind 'sine' is not one of step, points, level, list"},
        {"sweep shape",
         sweepWithPlan(R"({"kind": "step", "shape": "square", "direction": "up", "runs": "0"})"),
         "setup: sweep plan shape 'square' is not one of sawtooth, triangle"},

        // Sweeps of other kinds, checked point by point as the engine would run them.
        {"a list point out of range",
         listPlan(
             R"("list": [{"frequency": "10", "power": "0"}, {"frequency": "250", "power": "0"}])"),
         "setup: sweep plan: point 2: frequency 250 MHz not in 1 to 200 MHz"},
        {"a list point power out of range",
         listPlan(R"("list": [{"frequency": "10", "power": "11"}])"),
         "setup: sweep plan: point 1: power 11 dBm not in -25 to 10 dBm"},
        {"a list point dwell",
         listPlan(R"("list": [{"frequency": "10", "power": "0", "dwell": "5"}])"),
         "setup: sweep list point 1 dwell '5' is out of range (allowed: 10 to 60000 ms)"},
        {"a list point not a number", listPlan(R"("list": [{"frequency": "ten", "power": "0"}])"),
         "setup: sweep list point 1 frequency 'ten' is not a number (allowed: 1 to 200 MHz)"},
        {"an empty list", listPlan(R"("list": [])"), "setup: sweep plan: the list has no points"},
        {"one point",
         sweepWithPlan(R"({"kind": "points", "points": "1", "spacing": "log", )"
                       R"("shape": "sawtooth", "direction": "up", "runs": "0"})"),
         "setup: sweep plan points '1' is out of range (allowed: 2 to 10000 points)"},
        {"runs below 0",
         sweepWithPlan(R"({"kind": "step", "shape": "sawtooth", "direction": "up", "runs": "-1"})"),
         "setup: sweep plan runs '-1' is out of range (allowed: 0 to 2147483647 runs)"},
        {"a level step of 0", levelPlan("0"),
         "setup: sweep plan: the power step must be above 0 dB"},
        {"a level step too small to count", levelPlan("0.0000000000000000000001"),
         "setup: sweep plan: more than 10000 points"},
        {"a step plan too long",
         R"({"format": "dds-panel setup", "version": 1, "sweep": {"time": "100", "power": "0", )"
         R"("start": "1", "step": "0.001", "stop": "100", "plan": {"kind": "step", )"
         R"("shape": "triangle", "direction": "up", "runs": "1"}}})",
         "setup: sweep plan: more than 10000 points from start to stop"},
    };
    // The sweep rows show two stages. A text that fails as a field is quoted with its limits, like
    // the dwell '5'; a frequency of 250 passes that stage and is refused in the plan, by point
    // number and without quotes. The overlong step plan writes out its own page because
    // sweepWithPlan fixes the step at 1: from 1 to 100 MHz by 0.001 MHz is 99000 steps, far above
    // 10000.
    return cases;
}

// Only the TEST_P runs on this class, in the suite Files/Refused. The plain TEST with the same
// suite name is built on googletest's own base class, so it has no parameter to ask for.
class Refused : public testing::TestWithParam<BadFile> {};

// A refusal is all or nothing: one bad field in an otherwise good file must not leave a partly
// filled setup behind.
TEST_P(Refused, OneMessageAndNoSetup) {
    const auto read = readSetup(GetParam().text);
    // EXPECT rather than ASSERT, so a row that is read by mistake also goes on to the message
    // comparison and reports both.
    EXPECT_FALSE(read.ok());
    EXPECT_EQ(refusalOf(read), GetParam().error);
}

// Googletest takes only letters, digits and underscores in these names, while the rows' names hold
// spaces and points, as in "version 1.5"; hence the detour through caseNames.
INSTANTIATE_TEST_SUITE_P(Files, Refused, testing::ValuesIn(badFiles()),
                         dds::test::caseNames(badFiles(), &BadFile::name));

// Every row above starts from a file that is read, so each refusal is the edit's own.
TEST(Refused, TheFilesEditedAreRead) {
    // An empty text stands for "no refusal". Comparing with it, instead of asking ok(), makes a
    // failure print the reader's reason.
    EXPECT_EQ(refusalOf(readSetup(TemplateText)), "");
    EXPECT_EQ(refusalOf(readSetup(listPlan(ListOfTwo))), "");
    // Differs from the two refused level plans in nothing but the step, so the step is the cause
    // of their refusals.
    EXPECT_EQ(refusalOf(readSetup(levelPlan("2"))), "");
}

// A file means the same whatever the reader's locale: '.' is its separator, and a page's
// text gets the locale's own.
class SetupInCommaLocale : public CommaLocale {};

TEST_F(SetupInCommaLocale, FileNumbersUseThePoint) {
    const auto read = readSetup(manualWith(R"("100")", R"("12.5")"));
    // A refused file has no setup to look into, so the test must stop here before the next line
    // reaches for the manual page.
    ASSERT_TRUE(read) << refusalOf(read);
    // The separator is swapped on the way in: 12.5 in the file becomes 12,5 in the field, the form
    // this locale's page understands.
    EXPECT_EQ(read->manual->frequency, "12,5");

    // The comma stays refused even though the page itself would take it here. Otherwise a file
    // could be readable in one locale and not in another.
    EXPECT_EQ(refusalOf(readSetup(manualWith(R"("100")", R"("12,5")"))),
              "setup: manual frequency '12,5' with MHz is not a number (allowed: 1 to 200 MHz)");
    // The message quotes the file's own text with its point, not the form converted for the page.
    EXPECT_EQ(refusalOf(readSetup(manualWith(R"("100")", R"("300.5")"))),
              "setup: manual frequency '300.5' with MHz is out of range (allowed: 1 to 200 MHz)");
}

} // namespace
