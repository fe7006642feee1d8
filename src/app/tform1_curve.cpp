// SPDX-License-Identifier: MIT
#include "app/correction_curve_window.h"
#include "app/tform1.h"

#include <QLineEdit>

void TForm1::showCorrectionCurve() {
    auto *window = findChild<CorrectionCurveWindow *>(QString(), Qt::FindDirectChildrenOnly);
    if (!window) {
        // The window's own: closing it hides it, the form's end ends it.
        window = new CorrectionCurveWindow(this);
        const auto follow = [this, window] { window->setValues(correctionInputs().values); };
        for (QLineEdit *field : correctionFields())
            connect(field, &QLineEdit::textChanged, window, follow);
        follow();
    }
    window->show();
    window->raise();
    window->activateWindow();
}
