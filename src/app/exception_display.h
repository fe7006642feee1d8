// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <utility>

class QWidget;

// Shows an exception's message in the standard error box: QMessageBox::critical with the
// application's name as caption, over the active window.
void showException(const QString &message);

// Replaces the error box (tests record the messages instead). An empty sink restores the
// box. Returns the sink that was in place.
using ExceptionSink = std::function<void(const QString &message)>;
ExceptionSink setExceptionSink(ExceptionSink sink);

// Message of the exception being handled: what() of a std::exception, empty otherwise.
QString currentExceptionMessage();

// Runs action; an exception escaping it is shown and goes no further, so it never unwinds
// through Qt's event loop.
template <typename Action> void runGuarded(Action &&action) noexcept {
    try {
        std::forward<Action>(action)();
    } catch (...) {
        showException(currentExceptionMessage());
    }
}

// An event handler that shows its exceptions instead of letting them escape.
template <typename Handler> auto guarded(Handler handler) {
    return [handler = std::move(handler)](auto &&...args) {
        runGuarded([&] { handler(std::forward<decltype(args)>(args)...); });
    };
}
