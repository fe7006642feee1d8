// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QWidget>

namespace dds::test {

// A control of the window by its name in the layout (Edit_man_freq, Button_sweep_start); a
// name the window has no control of that kind for ends the test program.
template <typename Control = QWidget> Control *widget(const QWidget &window, const char *name) {
    Control *found = window.findChild<Control *>(QString::fromLatin1(name));
    if (!found)
        qFatal("the window has no %s", name);
    return found;
}

} // namespace dds::test
