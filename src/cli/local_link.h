// SPDX-License-Identifier: MIT
#pragma once

#include "cli/command_line.h"
#include "cli/generator_link.h"
#include "generator/generator.h"
#include "protocol/report.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace dds::cli {

// How long dds-ctl waits, before it gives up with ExitNoGenerator: for the generator to take
// a report (counted afresh at each report written), longer than the 5 s a USB host waits for
// a device to take a report, so a device that holds a report a while still succeeds; and
// for the answer to a status request once the request is written.
inline constexpr std::chrono::milliseconds AnswerTimeout{7000};
inline constexpr std::chrono::milliseconds StatusTimeout{2000};

// How dds-ctl holds its generator: the one --serial names (else the first one), under
// dds-ctl's lock, asked for its status as soon as it is taken.
generator::GeneratorSettings commandSettings(const generator::ProgramOptions &options,
                                             std::shared_ptr<device::WireLog> wireLog);

// Takes the generator now rather than at the event loop's first device change, so that a
// command knows before it starts whether it has one. Refused with the line that tells the
// user why not.
dds::Outcome<QString> takeNow(generator::Generator &generator);

// The generator a command drives: the backend --simulate and --wire-log choose, with the
// generator taken now (takeNow) and polled from then on, so a status answer is on its way.
// Refused after saying why: ExitBadInput for a wire log that cannot be written,
// ExitNoGenerator when no generator could be taken.
LinkResult<std::unique_ptr<generator::Generator>> takeGenerator(const Invocation &invocation);

// Makes the event loop end with ExitNoGenerator when the generator is lost.
QMetaObject::Connection exitWhenLost(generator::Generator &generator);

// Ends the event loop with ExitOk once every report submitted so far has been written. Ends
// it with ExitNoGenerator, saying which reports were written and which not, when one was not
// (its write failed), or when the generator has taken no report for AnswerTimeout.
void exitOnceWritten(generator::Generator &generator);

// Runs the event loop until every report submitted so far has been written; ExitOk, or
// ExitNoGenerator when the generator was lost, failed to take a report or does not answer.
int finishWhenWritten(generator::Generator &generator);

// The line that tells which reports of a tally were written and which not, when not all
// were: "... 1 of 3 reports ...; written: clock source, output frequency and power; not
// written: control mode". `late`: the wait was given up after AnswerTimeout.
QString unwrittenLine(const generator::WriteTally &tally, bool late);

// Calls answered with the first status report that comes from now on; when the status
// request is not written within AnswerTimeout, or no report has come StatusTimeout after it
// was, says so (with `hint` after the message, when not empty) and ends the
// event loop with ExitNoGenerator.
void whenFirstStatus(generator::Generator &generator, const QString &hint,
                     std::function<void(const protocol::StatusReport &)> answered);

// The generator attached here, held through the program's own Generator: each operation
// runs the event loop until it is done.
class LocalLink : public GeneratorLink {
public:
    explicit LocalLink(std::unique_ptr<generator::Generator> generator);
    ~LocalLink() override;

    QString who() const override;
    bool needsStatusFor(const control::ManualChange &change) const override;
    LinkResult<protocol::StatusReading> status(const QString &hint) override;
    int watchStatus(const std::function<void(const protocol::StatusReading &)> &shown) override;
    LinkOutcome send(const std::vector<PageSet> &pages) override;
    LinkOutcome sweep(const SweepRun &run) override;
    void writePoint(const control::PlannedPoint &point,
                    std::function<void(LinkOutcome)> written) override;

private:
    std::unique_ptr<generator::Generator> generator_;
};

// The generator --serial names (else the first), taken now with the backend --simulate and
// --wire-log choose; a failure said, ExitBadInput for a wire log that cannot be written,
// ExitNoGenerator when no generator could be taken.
LinkResult<std::unique_ptr<GeneratorLink>> openLocalLink(const Invocation &invocation);

} // namespace dds::cli
