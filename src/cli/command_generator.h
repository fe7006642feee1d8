// SPDX-License-Identifier: MIT
#pragma once

#include "cli/command_line.h"
#include "control/page_result.h"
#include "generator/generator.h"
#include "protocol/report.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace dds::cli {

// How long dds-ctl waits for the generator's first status answer, and for what it sent to
// be written, before it gives up with ExitNoGenerator.
inline constexpr std::chrono::milliseconds StatusTimeout{2000};
inline constexpr std::chrono::milliseconds WriteTimeout{5000};

// How dds-ctl holds its generator: the one --serial names (else the first one), under
// dds-ctl's lock, asked for its status as soon as it is taken.
generator::GeneratorSettings commandSettings(const generator::ProgramOptions &options,
                                             std::shared_ptr<device::WireLog> wireLog);

// Takes the generator now rather than at the event loop's first device change, so that a
// command knows before it starts whether it has one. Empty when taken; else the line that
// tells the user why not.
QString takeNow(generator::Generator &generator);

// The generator a command drives: the backend --simulate and --wire-log choose, with the
// generator taken now (takeNow) and polled from then on, so a status answer is on its way.
// nullptr after saying why, with *exitCode ExitBadInput for a wire log that cannot be
// written, ExitNoGenerator when no generator could be taken.
std::unique_ptr<generator::Generator> takeGenerator(const Invocation &invocation, int *exitCode);

// Makes the event loop end with ExitNoGenerator when the generator is lost.
void exitWhenLost(generator::Generator &generator);

// Ends the event loop with ExitOk once every report submitted so far has been written, or
// with ExitNoGenerator when that takes longer than WriteTimeout.
void exitOnceWritten(generator::Generator &generator);

// Runs the event loop until every report submitted so far has been written; ExitOk, or
// ExitNoGenerator when the generator was lost or took too long.
int finishWhenWritten(generator::Generator &generator);

// A page's Set for a command whose reports are known before the generator is taken: takes
// it, applies the result and waits until it is written. The exit code.
int applyAndFinish(const Invocation &invocation, const control::PageResult &result);

// Calls answered with the first status report that comes from now on; when none has come
// within StatusTimeout, says so (with `hint` after the message, when not empty) and ends the
// event loop with ExitNoGenerator.
void whenFirstStatus(generator::Generator &generator, const QString &hint,
                     std::function<void(const protocol::StatusReport &)> answered);

} // namespace dds::cli
