// SPDX-License-Identifier: MIT
#pragma once

#include "entry/digit_step.h"

#include <QObject>
#include <QPoint>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

class QKeyEvent;
class QLineEdit;
class QWheelEvent;

// Tunes a line edit by the digit, as the front panels of RF generators and SDR programs do:
// the wheel over a digit, or Up/Down with the text cursor at one (entry::digitAtCursor),
// steps that digit by one; Page Up/Page Down by ten. `step` works out the new text and
// cursor, or nothing when there is no number to step; the field shows it at once and
// `stepped` runs. Typing is left alone. Owned by the field it watches.
class DigitTuner : public QObject {
    Q_OBJECT
public:
    using Step = std::function<std::optional<dds::entry::SteppedText>(
        std::string_view text, std::size_t digit, std::int64_t steps, std::size_t cursor)>;

    // One notch of a mouse wheel, in eighths of a degree (QWheelEvent::angleDelta).
    static constexpr int NotchDelta = 120;
    // Page Up/Page Down step ten times the digit's place.
    static constexpr std::int64_t PageSteps = 10;

    DigitTuner(QLineEdit *field, Step step, std::function<void()> stepped);

    // The index of the character of the field's text under a point of the field, if any.
    static std::optional<int> characterAt(const QLineEdit &field, QPoint point);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool onWheel(QWheelEvent &event);
    // The steps a key asks for at the cursor's digit; nothing for any other key.
    std::optional<std::int64_t> keySteps(const QKeyEvent &event) const;
    std::optional<std::size_t> digitAtCursor() const;
    void stepDigit(std::size_t digit, std::int64_t steps);

    QLineEdit *field_;
    Step step_;
    std::function<void()> stepped_;
    int wheelRemainder_ = 0; // a wheel that turns in parts of a notch (touchpads)
};
