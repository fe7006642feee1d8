// SPDX-License-Identifier: MIT
#pragma once

#include "cli/command_line.h"
#include "control/correction_page.h"
#include "control/manual_page.h"
#include "control/page_result.h"
#include "control/pll_page.h"
#include "control/presets_page.h"
#include "control/sweep_plan.h"
#include "entry/result.h"
#include "protocol/report_codec.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace dds::cli {

// Why a command ends short: already said on stderr, and the exit code it ends with.
struct Failure {
    int exitCode = 0;
};
template <class T> using LinkResult = dds::Result<T, Failure>;
using LinkOutcome = dds::Outcome<Failure>;

// A page's Set as either link sends it: the page's inputs, which a server's page function
// takes again, and the whole result the page function gave here, which a Generator applies.
using PageInputs = std::variant<control::ManualChange, control::PresetsInputs,
                                control::CorrectionInputs, control::PllInputs>;
struct PageSet {
    PageInputs inputs;
    control::PageResult result;
};

// A sweep as a command runs it: the sweep itself, worked out and checked, and what is the
// command's own: when it ends and whether a person watches it.
struct SweepRun {
    control::SweepDefinition definition;
    // Every point of any sweep but the page's own, which the Sweep page's Start sends.
    std::optional<control::SweepPlan> plan;
    std::optional<std::chrono::milliseconds> duration; // --for
    std::optional<long long> count;                    // --count: points, the first included
    bool showProgress = false;
};

// The generator a command drives, attached here or held by a SCPI server (--connect). Every
// operation runs until it is done, the event loop turning meanwhile (Ctrl-C and the timers
// keep working); a failure has been said on stderr when it returns.
class GeneratorLink {
public:
    virtual ~GeneratorLink() = default;

    // The generator as messages name it: "generator SN-1", "the generator at host:5025".
    virtual QString who() const = 0;
    // Whether sending `change` needs the generator's status first: here, for what it leaves
    // out; a server fills that itself.
    virtual bool needsStatusFor(const control::ManualChange &change) const = 0;
    // The generator's status, from a report it made after every Set written so far. `hint`
    // follows the message when there is none.
    virtual LinkResult<protocol::StatusReading> status(const QString &hint = {}) = 0;
    // Each status report as it comes, at the window's 500 ms rhythm, until Ctrl-C (ExitOk)
    // or the generator is gone.
    virtual int watchStatus(const std::function<void(const protocol::StatusReading &)> &shown) = 0;
    // The pages' Sets in order, until every report is written.
    virtual LinkOutcome send(const std::vector<PageSet> &pages) = 0;
    // The sweep, until its count or runs end it, --for has passed or Ctrl-C (the page's
    // Stop), then until its last point is written.
    virtual LinkOutcome sweep(const SweepRun &run) = 0;
    // One point's output report alone, as a sweep sends it: no page's rule (the status poll
    // goes on, no other report goes out). `written` runs from the event loop once it is
    // written, or with the failure, said on stderr.
    virtual void writePoint(const control::PlannedPoint &point,
                            std::function<void(LinkOutcome)> written) = 0;
};

// The generator the invocation names, taken or connected to: the server of --connect, else
// the one attached here (--serial, --simulate).
LinkResult<std::unique_ptr<GeneratorLink>> openLink(const Invocation &invocation);

// A page's Set for a command whose inputs are checked before the generator is taken: opens
// the link, sends it and waits until it is written. The exit code.
int sendPage(const Invocation &invocation, PageInputs inputs, control::PageResult result);

// A link's outcome as the command's exit code.
inline int exitCodeOf(const LinkOutcome &outcome) {
    return outcome ? 0 : outcome.error().exitCode;
}

} // namespace dds::cli
