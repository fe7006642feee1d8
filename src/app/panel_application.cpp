// SPDX-License-Identifier: MIT
#include "app/panel_application.h"

#include "app/exception_display.h"

// Sends each event through runGuarded; when a handler throws, the assignment is skipped and notify
// returns false.
PanelApplication::PanelApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool PanelApplication::notify(QObject *receiver, QEvent *event) {
    bool handled = false;
    runGuarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}
