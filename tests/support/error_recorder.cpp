// SPDX-License-Identifier: MIT
#include "support/error_recorder.h"

#include <utility>

namespace dds::test {

// messages is declared before previous_, so the list exists by the time the sink appending to it
// is installed.
ErrorRecorder::ErrorRecorder()
    : previous_(setExceptionSink([this](const QString &message) { messages << message; })) {}

ErrorRecorder::~ErrorRecorder() {
    setExceptionSink(std::move(previous_));
}

} // namespace dds::test
