// SPDX-License-Identifier: MIT
#include "cli/exit_codes.h"
#include "cli/sweep_list_csv.h"
#include "control/sweep_plan.h"
#include "fuzz_check.h"

#include <clocale>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace dds;
using dds::fuzz::check;

namespace {

// What the reader made of a text, comparable across locales.
struct Outcome {
    // Set when the reader threw BadInput. The two members below are assigned after the parse has
    // returned, so a refused text leaves them at their empty defaults.
    std::optional<std::string> refusal;
    std::vector<control::ListPoint> points;
    std::optional<int> firstLineWithoutDwell;
};

// Compares with no tolerance and in order: both lists come from the same text, so even the
// smallest difference counts as one.
bool samePoints(const std::vector<control::ListPoint> &a,
                const std::vector<control::ListPoint> &b) {
    // Must come first, since the loop indexes b with a's positions.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].hertz != b[i].hertz || a[i].dbm != b[i].dbm || a[i].dwellMs != b[i].dwellMs)
            return false;
    }
    return true;
}

// Turns BadInput into an ordinary result that can be compared. Another exception type is not
// caught here, so it leaves the fuzz target and ends the run as a finding.
Outcome read(std::string_view text) {
    Outcome outcome;
    try {
        cli::SweepList list = cli::sweepListFromCsv(text, "f.csv");
        outcome.points = std::move(list.sweep.points);
        outcome.firstLineWithoutDwell = list.firstLineWithoutDwell;
    } catch (const cli::BadInput &refused) {
        outcome.refusal = refused.what();
    }
    return outcome;
}

// Applies to the message alone. The text may hold arbitrary bytes, so this makes sure that none of
// its control characters reach the message.
void checkRefusal(const std::string &message) {
    check(message.starts_with("f.csv"), "a refusal names the file");
    check(message.size() < 256, "a refusal is short");
    for (const char c : message) {
        // Where char is signed, a byte from 0x80 up would be negative and fail the test below. As
        // unsigned, 0xC2 passes while a newline (0x0A) fails.
        const auto byte = static_cast<unsigned char>(c);
        check(byte >= 0x20 && byte != 0x7F, "a refusal is one line of printable text");
    }
}

// What the reader accepts, the sweep accepts: every point in range, and none left out.
void checkAccepted(const Outcome &outcome) {
    check(!outcome.points.empty() && outcome.points.size() <= control::MaxSweepPoints,
          "a list has 1 to MaxSweepPoints points");
    bool withoutDwell = false;
    // Works out from the points alone whether some row lacks a dwell. With dwells 5, none, 7 the
    // reader must have recorded a line; with 5, 6, 7 it must not.
    for (const control::ListPoint &point : outcome.points)
        withoutDwell = withoutDwell || !point.dwellMs;
    check(withoutDwell == outcome.firstLineWithoutDwell.has_value(),
          "a row without a dwell is named");

    control::SweepDefinition definition;
    definition.what = control::ListSweep{outcome.points};
    // The sweep gets a dwell of its own because rows may come without one.
    definition.dwellMs = control::MinDwellMs;
    const control::SweepPlanResult planned = control::planSweep(definition);
    // Has to stand before the next line, which dereferences the plan.
    check(planned.plan.has_value(), "the sweep plans every point the reader accepted");
    check(planned.plan->cycle.size() == outcome.points.size(), "one planned point per row");
}

} // namespace

// libFuzzer calls this once, before the first input, so the comma locale is dealt with ahead of
// the first useLocale(true).
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    dds::fuzz::requireCommaLocale();
    return 0;
}

// Reads the same bytes under both locales, demands equal outcomes, then checks what that outcome
// promises, either as a refusal or as an accepted list.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    dds::fuzz::useLocale(false);
    const Outcome plain = read(text);
    // The file's separator is '.' whatever the locale.
    dds::fuzz::useLocale(true);
    const Outcome comma = read(text);
    dds::fuzz::useLocale(false);

    // Refusals are compared as text, so the message may not vary with the locale either. Once this
    // holds, checking plain below covers both readings.
    check(plain.refusal == comma.refusal && samePoints(plain.points, comma.points) &&
              plain.firstLineWithoutDwell == comma.firstLineWithoutDwell,
          "the locale changes nothing");
    if (plain.refusal)
        checkRefusal(*plain.refusal);
    else
        checkAccepted(plain);
    return 0;
}
