// SPDX-License-Identifier: MIT
#include "app/digit_tuner.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRectF>
#include <QWheelEvent>

#include <string>
#include <utility>

namespace {

// The text as the digit rules read it; nothing when it holds anything but ASCII, where
// character and byte positions would part (and no such text is a number).
std::optional<std::string> asciiText(const QLineEdit &field) {
    const QString text = field.text();
    for (const QChar c : text) {
        if (c.unicode() > 0x7F)
            return std::nullopt;
    }
    return text.toStdString();
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool tunable(const QLineEdit &field) {
    return field.isEnabled() && !field.isReadOnly() && field.echoMode() == QLineEdit::Normal;
}

} // namespace

DigitTuner::DigitTuner(QLineEdit *field, Step step, std::function<void()> stepped)
    : QObject(field), field_(field), step_(std::move(step)), stepped_(std::move(stepped)) {
    field->installEventFilter(this);
}

std::optional<int> DigitTuner::characterAt(const QLineEdit &field, QPoint point) {
    // The cursor's place on screen, with the field's margins and scrolling, is the one
    // position the field tells; the characters lie at their advances from it.
    const QString text = field.displayText();
    const QFontMetricsF metrics(field.font());
    const int cursor = field.cursorPosition();
    const QRectF cursorRect = field.inputMethodQuery(Qt::ImCursorRectangle).toRectF();
    const qreal origin = cursorRect.center().x() - metrics.horizontalAdvance(text.left(cursor));
    const qreal x = point.x();
    qreal left = origin;
    for (int index = 0; index < text.size(); ++index) {
        const qreal right = origin + metrics.horizontalAdvance(text.left(index + 1));
        if (x >= left && x < right)
            return index;
        left = right;
    }
    return std::nullopt;
}

bool DigitTuner::eventFilter(QObject *watched, QEvent *event) {
    if (watched != field_ || !tunable(*field_))
        return false;
    switch (event->type()) {
    case QEvent::Wheel:
        return onWheel(static_cast<QWheelEvent &>(*event));
    case QEvent::ShortcutOverride:
        // The field takes its tuning keys before any shortcut of the window does.
        if (keySteps(static_cast<QKeyEvent &>(*event)) && digitAtCursor()) {
            event->accept();
            return true;
        }
        return false;
    case QEvent::KeyPress: {
        const auto steps = keySteps(static_cast<QKeyEvent &>(*event));
        const auto digit = digitAtCursor();
        if (!steps || !digit)
            return false;
        stepDigit(*digit, *steps);
        return true;
    }
    default:
        return false;
    }
}

bool DigitTuner::onWheel(QWheelEvent &event) {
    const auto character = characterAt(*field_, event.position().toPoint());
    const auto text = asciiText(*field_);
    if (!character || !text || !isDigit((*text)[static_cast<std::size_t>(*character)]))
        return false;
    wheelRemainder_ += event.angleDelta().y();
    const int notches = wheelRemainder_ / NotchDelta;
    wheelRemainder_ -= notches * NotchDelta;
    if (notches != 0)
        stepDigit(static_cast<std::size_t>(*character), notches);
    event.accept();
    return true;
}

std::optional<std::int64_t> DigitTuner::keySteps(const QKeyEvent &event) const {
    if ((event.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return std::nullopt;
    switch (event.key()) {
    case Qt::Key_Up:
        return 1;
    case Qt::Key_Down:
        return -1;
    case Qt::Key_PageUp:
        return PageSteps;
    case Qt::Key_PageDown:
        return -PageSteps;
    default:
        return std::nullopt;
    }
}

std::optional<std::size_t> DigitTuner::digitAtCursor() const {
    const auto text = asciiText(*field_);
    if (!text)
        return std::nullopt;
    return dds::entry::digitAtCursor(*text, static_cast<std::size_t>(field_->cursorPosition()));
}

void DigitTuner::stepDigit(std::size_t digit, std::int64_t steps) {
    const auto text = asciiText(*field_);
    if (!text)
        return;
    const auto stepped =
        step_(*text, digit, steps, static_cast<std::size_t>(field_->cursorPosition()));
    if (!stepped)
        return;
    // At either end of the range the value stays, and so does what the generator holds.
    if (stepped->text == *text) {
        field_->setCursorPosition(static_cast<int>(stepped->cursor));
        return;
    }
    field_->setText(QString::fromStdString(stepped->text));
    field_->setCursorPosition(static_cast<int>(stepped->cursor));
    stepped_();
}
