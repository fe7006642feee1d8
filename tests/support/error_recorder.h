// SPDX-License-Identifier: MIT
#pragma once

#include "app/exception_display.h"

#include <QStringList>

namespace dds::test {

// Records what the error box would show, for as long as it lives; the sink in place before
// it comes back afterwards, so recorders nest.
class ErrorRecorder {
public:
    ErrorRecorder();
    ~ErrorRecorder();
    ErrorRecorder(const ErrorRecorder &) = delete;
    ErrorRecorder &operator=(const ErrorRecorder &) = delete;

    QStringList messages;

private:
    ExceptionSink previous_;
};

} // namespace dds::test
