// SPDX-License-Identifier: MIT
#pragma once

#include "cli/command_line.h"
#include "cli/generator_session.h"

#include <QString>

#include <chrono>
#include <memory>
#include <string>

namespace dds::cli {

// How long dds-ctl waits for the generator's first status answer, and for what it sent to
// be written, before it gives up with ExitNoGenerator.
inline constexpr std::chrono::milliseconds StatusTimeout{2000};
inline constexpr std::chrono::milliseconds WriteTimeout{5000};
// The window's status rhythm.
inline constexpr std::chrono::milliseconds StatusInterval{500};

// "dds-ctl: <message>" on stderr.
void complain(const QString &message);
// One line on stdout, flushed at once (scripts read it through a pipe).
void printLine(const std::string &line);

// The backend and the session for an invocation, the generator open. On failure prints why
// and sets *exitCode (ExitBadInput for a wire log that cannot be written, ExitNoGenerator
// otherwise).
std::unique_ptr<GeneratorSession> openSession(const Invocation &invocation, int *exitCode);

// Runs the event loop until every report submitted so far has been written, then closes the
// session; ExitOk, or ExitNoGenerator when the generator went away or took too long.
int finishWhenWritten(GeneratorSession &session);

// Ends the event loop with ExitOk once every report submitted so far has been written, or
// with ExitNoGenerator when that takes longer than WriteTimeout.
void exitOnceWritten(GeneratorSession &session);

// Makes the event loop end with ExitNoGenerator when the generator is removed.
void exitWhenLost(GeneratorSession &session);

} // namespace dds::cli
