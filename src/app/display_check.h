// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <optional>

// Without a display, QApplication aborts with a multi-line message and a core dump. These
// turn that into one line on stderr and an ordinary exit code.

inline constexpr int NoDisplayExitCode = 1;

// Why no window can be opened, as one line for stderr, or nothing when there may be a
// display: DISPLAY or WAYLAND_DISPLAY is set, the -display option names one, or a platform
// is named (QT_QPA_PLATFORM or the -platform option, which may need no display at all).
std::optional<QString> missingDisplay(const QString &platformOption, const QString &displayOption);

// While alive, a platform plugin that cannot start (a display that is set but cannot be
// reached) ends the program with one line on stderr and NoDisplayExitCode instead of an
// abort; what Qt says meanwhile is held back and passed on once the guard is dropped.
// Put it around the construction of the application object.
class PlatformStartGuard {
public:
    PlatformStartGuard();
    ~PlatformStartGuard();
    PlatformStartGuard(const PlatformStartGuard &) = delete;
    PlatformStartGuard &operator=(const PlatformStartGuard &) = delete;
};
