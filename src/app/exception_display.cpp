// SPDX-License-Identifier: MIT
#include "app/exception_display.h"

#include <QApplication>
#include <QMessageBox>

namespace {

// Keeps one replaceable handler for the whole process; showException passes messages to it, or
// opens a modal box while it is empty.
ExceptionSink &sink() {
    static ExceptionSink current;
    return current;
}

} // namespace

void showException(const QString &message) {
    if (sink()) {
        sink()(message);
        return;
    }
    QMessageBox::critical(QApplication::activeWindow(), QCoreApplication::applicationName(),
                          message);
}

ExceptionSink setExceptionSink(ExceptionSink replacement) {
    return std::exchange(sink(), std::move(replacement));
}

QString currentExceptionMessage() {
    try {
        // Rethrows the exception being handled to find its type; with none in flight this would
        // terminate the program.
        throw;
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return {};
    }
}
