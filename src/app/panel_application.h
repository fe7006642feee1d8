// SPDX-License-Identifier: MIT
#pragma once

#include <QApplication>

// The application object. Every window event is dispatched inside a guard, so an exception
// that a handler let through is shown in the error box and the event loop goes on.
class PanelApplication : public QApplication {
    Q_OBJECT
public:
    PanelApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};
