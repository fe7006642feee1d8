// SPDX-License-Identifier: MIT
#include "app/display_check.h"

#include <QCoreApplication>
#include <QList>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace {

const char *const WhatToDo =
    "log in to a desktop session, or set DISPLAY (X11) or WAYLAND_DISPLAY to a display you "
    "may use";

// QMessageLogContext cannot be copied; its strings are the caller's static data.
struct HeldMessage {
    QtMsgType type;
    const char *file;
    int line;
    const char *function;
    const char *category;
    QString text;
};

// Qt takes a plain function as message handler, which cannot carry state, so the guard and its
// handler share these two globals.
QtMessageHandler previousHandler = nullptr;
QList<HeldMessage> heldMessages;

void printLine(const QString &line) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()),
                 qPrintable(line));
}

// Ordinary messages are kept in order for the guard's destructor to pass on. A fatal one ends the
// process here, and the held messages are dropped in favour of one line.
void holdOrEnd(QtMsgType type, const QMessageLogContext &context, const QString &text) {
    if (type != QtFatalMsg) {
        heldMessages.append(
            {type, context.file, context.line, context.function, context.category, text});
        return;
    }
    const QByteArray display = qgetenv("DISPLAY");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    QString where;
    if (!display.isEmpty())
        where += " DISPLAY=" + QString::fromLocal8Bit(display);
    if (!wayland.isEmpty())
        where += " WAYLAND_DISPLAY=" + QString::fromLocal8Bit(wayland);
    printLine("cannot open the window: the display cannot be reached (" +
              (where.isEmpty() ? QString("none set") : where.trimmed()) + "); " + WhatToDo);
    // _Exit() runs no exit handlers and need not flush, so this is done by hand. Returning instead
    // would let Qt abort the process after a fatal message.
    std::fflush(stderr);
    std::_Exit(NoDisplayExitCode);
}

} // namespace

std::optional<QString> missingDisplay(const QString &platformOption, const QString &displayOption) {
    // An explicit choice of platform or display, by option or by environment, is left for Qt to
    // try, even if it may fail later.
    if (!platformOption.isEmpty() || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
        !displayOption.isEmpty())
        return std::nullopt;
    if (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return std::nullopt;
    return QCoreApplication::applicationName() +
           ": cannot open the window: there is no display (DISPLAY and WAYLAND_DISPLAY are "
           "not set); " +
           WhatToDo;
}

// Guards must not overlap, since a second one would clear the messages and replace the handler
// that the first has saved.
PlatformStartGuard::PlatformStartGuard() {
    heldMessages.clear();
    previousHandler = qInstallMessageHandler(holdOrEnd);
}

PlatformStartGuard::~PlatformStartGuard() {
    // The old handler goes back first, so the replayed messages reach it; otherwise holdOrEnd()
    // would append them to the very list being walked.
    qInstallMessageHandler(previousHandler);
    for (const HeldMessage &message : heldMessages) {
        const QMessageLogContext context(message.file, message.line, message.function,
                                         message.category);
        qt_message_output(message.type, context, message.text);
    }
    heldMessages.clear();
}
