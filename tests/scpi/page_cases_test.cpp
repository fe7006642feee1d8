// SPDX-License-Identifier: MIT
// The window's per-page cases sent through SCPI: a set the page takes as typed gives the
// same bytes; one the page would replace by its fallback is refused with nothing sent.

#include "session_harness.h"
#include "support/control_cases.h"

#include "scpi/program_message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace control_cases;
using scpi_test::SessionHarness;

namespace {

// The text is a plain SCPI number (the window also takes "." and "", SCPI does not).
bool isScpiNumber(const std::string &text) {
    // The "X " in front gives the parser a header, so the text is read as that command's
    // parameter. One unit and one parameter are required, so a text holding ';' or ',' does not
    // pass, nor does an empty one, which gives no parameter. "12.5" passes as digits 125 with
    // exponent -1; "1MHZ" parses too but is turned down for its suffix.
    const auto parsed = dds::scpi::parseMessage("X " + text);
    return !parsed.error && parsed.units.size() == 1 && parsed.units[0].parameters.size() == 1 &&
           parsed.units[0].parameters[0].kind == dds::scpi::Parameter::Kind::Numeric &&
           parsed.units[0].parameters[0].number.suffix.empty();
}

// The fake adds one entry for each submit(), so this is the output of the last submitting command
// alone; what earlier commands sent is left out. With nothing submitted it gives an empty list, as
// back() must not be called on an empty vector.
std::vector<std::string> lastSubmission(const SessionHarness &h) {
    if (h.instrument.submissions.empty())
        return {};
    return hex(h.instrument.submissions.back().reports);
}

// Indexed by the window's unit item: 0 is HZ, 1 KHZ, 2 MHZ. A negative item has no entry, so the
// caller must test for it first.
const char *const UnitSuffix[] = {"HZ", "KHZ", "MHZ"};

// The page shows its fallback by changing the field's text, so comparing each text before and
// after tells whether SCPI should take the value or refuse it.
TEST(PageCases, Manual) {
    for (const ManualCase &c : manualCases()) {
        SCOPED_TRACE(c.name);
        const auto &in = c.inputs;
        const std::string frequency =
            "FREQ " + in.frequency + (in.unitItem >= 0 ? UnitSuffix[in.unitItem] : "");
        const bool frequencyKept = c.frequencyAfter == in.frequency;
        const bool powerKept = c.powerAfter == in.power;
        if (frequencyKept && powerKept) {
            // This skips only cases the window takes but SCPI cannot express. It does not apply to
            // replaced texts, which must be refused for whatever reason.
            if (!isScpiNumber(in.frequency) || !isScpiNumber(in.power))
                continue;
            SessionHarness h;
            // The order matters: FREQ goes last, so the submission compared below is made when
            // clock source, control and power are already set. Sent earlier, the last submission
            // would be another command's.
            h.send(std::string("ROSC:SOUR ") + (in.clockSourceItem == External ? "EXT" : "INT"));
            h.send(in.controlItem == FrontPanel ? "SYST:LOC" : "SYST:REM");
            h.send("POW " + in.power);
            h.send(frequency);
            EXPECT_EQ(lastSubmission(h), hex(c.reports));
            EXPECT_EQ(h.errors(), std::vector<int>{});
        } else {
            SessionHarness h;
            // Only a text the page would replace is sent: the power if the frequency was kept,
            // otherwise the frequency, even when both were replaced. A good command sent along
            // with it would submit reports and break the check for none.
            h.send(frequencyKept ? "POW " + in.power : frequency);
            EXPECT_TRUE(h.instrument.submissions.empty());
            EXPECT_FALSE(h.errors().empty());
        }
    }
}

TEST(PageCases, SweepStartsWithTheSameInputs) {
    for (const SweepCase &c : sweepCases()) {
        SCOPED_TRACE(c.name);
        const auto &in = c.inputs;
        SessionHarness h;
        // STOP continues under FREQ, and DWEL and POW under SWE, so the power set is the sweep's
        // own and not the Manual page's. The ':' before SWE and INIT goes back to the root. The
        // window's fields carry no unit, so MHZ and MS are added here.
        h.send("FREQ:STAR " + in.start + "MHZ;STOP " + in.stop + "MHZ;:SWE:STEP " + in.step +
               "MHZ;DWEL " + in.time + "MS;POW " + in.power + ";:INIT");
        const auto &kept = c.textsAfter;
        if (kept.time == in.time && kept.power == in.power && kept.start == in.start &&
            kept.step == in.step && kept.stop == in.stop) {
            // ASSERT rather than EXPECT, since the next line indexes the first entry and must not
            // run on an empty list.
            ASSERT_EQ(h.instrument.sweepStarts.size(), 1U);
            const auto &started = h.instrument.sweepStarts[0];
            // The fields are compared as texts, so each must come back in the unit and the
            // spelling typed, not merely with an equal value. Both lists must name the fields in
            // the same order.
            EXPECT_EQ((std::vector<std::string>{started.time, started.power, started.start,
                                                started.step, started.stop}),
                      (std::vector<std::string>{in.time, in.power, in.start, in.step, in.stop}));
            EXPECT_EQ(h.errors(), std::vector<int>{});
        } else {
            EXPECT_FALSE(h.errors().empty());
        }
    }
    // A time with a fraction is refused; SCPI reads 60000.0 as the number 60000, which is
    // whole, where the window's field is not.
    for (const SweepErrorCase &c : sweepErrorCases()) {
        SCOPED_TRACE(c.name);
        SessionHarness h;
        h.send("SWE:DWEL " + c.inputs.time + "MS");
        const auto parsed = dds::scpi::parseMessage("X " + c.inputs.time);
        // Trailing zeros are stripped into the exponent, so a number is whole exactly when its
        // exponent is not negative: 60000.0 is 6E4, while 1.5 is 15E-1. The at() calls throw,
        // failing the test, if the text did not parse to a parameter.
        const bool whole = parsed.units.at(0).parameters.at(0).number.exponent >= 0;
        EXPECT_EQ(h.errors(), whole ? std::vector<int>{}
                                    : std::vector<int>{dds::scpi::error::IllegalParameterValue});
    }
}

TEST(PageCases, Presets) {
    for (const PresetsCase &c : presetsCases()) {
        SCOPED_TRACE(c.name);
        std::string message = "PRES:DATA ";
        bool kept = true;
        for (std::size_t n = 0; n < c.inputs.presets.size(); ++n) {
            const auto &p = c.inputs.presets[n];
            // Each preset adds a frequency and power pair to one list, as in "1MHZ,5,2MHZ,0". One
            // replaced text is enough to clear kept for the whole message.
            message += (n ? "," : "") + p.frequency + "MHZ," + p.power;
            kept = kept && c.textsAfter[n].frequency == p.frequency &&
                   c.textsAfter[n].power == p.power;
        }
        SessionHarness h;
        h.send(message);
        if (kept) {
            EXPECT_EQ(lastSubmission(h), hex(presetsReports(c)));
            EXPECT_EQ(h.errors(), std::vector<int>{});
        } else {
            // All presets travel in one command, so a single bad value must hold back the good
            // ones as well.
            EXPECT_TRUE(h.instrument.submissions.empty());
            EXPECT_FALSE(h.errors().empty());
        }
    }
}

TEST(PageCases, Correction) {
    for (const CorrectionCase &c : correctionCases()) {
        SCOPED_TRACE(c.name);
        std::string message = "POW:CORR:DATA ";
        for (std::size_t i = 0; i < c.inputs.values.size(); ++i)
            message += (i ? "," : "") + c.inputs.values[i];
        SessionHarness h;
        h.send(c.inputs.correctionOn ? "POW:CORR ON" : "POW:CORR OFF");
        // Counted after the ON or OFF command, which may submit reports of its own. A refused list
        // must add nothing to this count, so the check cannot simply ask for no submissions.
        const std::size_t before = h.instrument.submissions.size();
        h.send(message);
        if (!c.error && c.textsAfter == c.inputs.values) {
            EXPECT_EQ(lastSubmission(h), hex(correctionReports(c)));
            EXPECT_EQ(h.errors(), std::vector<int>{});
        } else {
            EXPECT_EQ(h.instrument.submissions.size(), before);
            EXPECT_FALSE(h.errors().empty());
        }
    }
}

TEST(PageCases, Pll) {
    // Indexed by pump item, and in the order of the window's list: item 0 is 75 uA, item 3 is 150
    // uA.
    constexpr int PumpMicroamps[] = {75, 100, 125, 150};
    for (const PllCase &c : pllCases()) {
        const auto &in = c.inputs;
        if (in.multiplierItem < 0 || in.multiplierItem >= dds::control::MultiplierItemCount ||
            in.pumpItem < 0 || in.pumpItem >= dds::control::PumpItemCount)
            continue; // the lists cannot be left without an item through SCPI
        SCOPED_TRACE(c.name);
        SessionHarness h;
        // Item 0 switches the multiplier off; the others are numbers shifted by a fixed offset, so
        // item 9 is sent as "12".
        const std::string multiplier =
            in.multiplierItem == 0
                ? "OFF"
                : std::to_string(in.multiplierItem + dds::control::MultiplierItemOffset);
        h.send("PLL:MULT " + multiplier + ";PUMP " + std::to_string(PumpMicroamps[in.pumpItem]) +
               ";FS " + (in.sampleClockItem == 1 ? "320MHZ" : "400MHZ"));
        // The last submission must hold exactly two reports, the PLL one before the sample clock
        // one, though three settings were sent.
        EXPECT_EQ(lastSubmission(h), (std::vector<std::string>{c.pll, c.sampleClock}));
        EXPECT_EQ(h.errors(), std::vector<int>{});
    }
}

} // namespace
