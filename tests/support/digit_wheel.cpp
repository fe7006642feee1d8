// SPDX-License-Identifier: MIT
#include "support/digit_wheel.h"

#include <QApplication>
#include <QLineEdit>
#include <QWheelEvent>

namespace dds::test {

namespace {
// Finds where a character of a line edit is drawn and sends a wheel event to that point, for tests
// that turn single digits.
constexpr int NotchDelta = 120; // eighths of a degree
} // namespace

QPoint digitCentre(QLineEdit &field, int index) {
    // Measuring moves the real cursor, so its position is kept here and put back below.
    const int cursor = field.cursorPosition();
    const auto cursorX = [&](int position) {
        field.setCursorPosition(position);
        return field.inputMethodQuery(Qt::ImCursorRectangle).toRectF().center().x();
    };
    const qreal left = cursorX(index);
    const qreal right = cursorX(index + 1);
    field.setCursorPosition(cursor);
    return QPointF((left + right) / 2, field.height() / 2.0).toPoint();
}

void turnWheel(QLineEdit &field, int index, int notches) {
    const QPoint at = digitCentre(field, index);
    // Two notches give an angle of 240; sendEvent delivers before it returns, so a local event
    // will do.
    QWheelEvent event(at, field.mapToGlobal(at), QPoint(), QPoint(0, NotchDelta * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&field, &event);
}

} // namespace dds::test
