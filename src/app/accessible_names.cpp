// SPDX-License-Identifier: MIT
#include "app/accessible_names.h"

#include "entry/frequency_units.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <set>

namespace {

// How the layout places a caption and a unit against their field, in pixels: a caption
// stands just above the field, flush left, or before it on its row; a unit follows the field
// closely on its row (a unit list touches it).
constexpr int CaptionGapAbove = 6;
constexpr int CaptionAlign = 2;
constexpr int UnitGap = 8;
constexpr int UnitOverlap = 2;

// What a status text reads until the first status report comes.
const QString StatusPlaceholder = QStringLiteral("---");
// The acknowledge mark has no caption in the layout; a screen reader would only say "OK".
const QString AckMarkName = QStringLiteral("Label_ack");
const QString AckMarkDescription = QStringLiteral("Acknowledge mark");

// Which quantity a unit measures, to tell apart two fields that share a row's caption (a
// preset's frequency and power).
const QString PowerUnit = QStringLiteral("dBm");
const QString FrequencyQuantity = QStringLiteral("frequency");
const QString PowerQuantity = QStringLiteral("power");

std::optional<QString> quantityOf(const QString &unit) {
    if (unit == PowerUnit)
        return PowerQuantity;
    for (const dds::entry::FrequencyUnitInfo &info : dds::entry::FrequencyUnits) {
        if (unit == QString::fromUtf8(info.name.data(), static_cast<qsizetype>(info.name.size())))
            return FrequencyQuantity;
    }
    return std::nullopt;
}

bool isField(const QWidget *widget) {
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QComboBox *>(widget);
}

bool sameRow(const QRect &a, const QRect &b) {
    return a.top() <= b.bottom() && b.top() <= a.bottom();
}

bool isBareNumber(const QString &text) {
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

// A field's unit: a label, or a list to choose it from.
QString unitText(const QWidget *unit) {
    if (const auto *label = qobject_cast<const QLabel *>(unit))
        return label->text();
    if (const auto *list = qobject_cast<const QComboBox *>(unit))
        return list->currentText();
    return {};
}

// The labels and fields placed directly in one container, and what each field has beside it.
class Neighbours {
public:
    explicit Neighbours(QWidget *container) {
        for (QWidget *child : container->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (auto *label = qobject_cast<QLabel *>(child))
                labels_.push_back(label);
            else if (isField(child))
                fields_.push_back(child);
        }
        for (QWidget *field : fields_) {
            units_[field] = findUnit(field);
            notes_[field] = findNotes(field);
            if (auto *label = qobject_cast<QLabel *>(units_[field]))
                besideFields_.insert(label);
            for (QLabel *note : notes_[field])
                besideFields_.insert(note);
        }
    }

    const QList<QWidget *> &fields() const { return fields_; }
    QWidget *unit(QWidget *field) const { return units_.at(field); }
    const QList<QLabel *> &notes(QWidget *field) const { return notes_.at(field); }

    // The label above the field, else the nearest one before it on its row that is not
    // another field's unit or note.
    QLabel *caption(const QWidget *field) const {
        const QRect place = field->geometry();
        QLabel *found = nullptr;
        for (QLabel *label : labels_) {
            const QRect at = label->geometry();
            const int gap = place.top() - at.bottom() - 1;
            if (std::abs(at.left() - place.left()) <= CaptionAlign && gap >= 0 &&
                gap <= CaptionGapAbove && (!found || at.bottom() > found->geometry().bottom()))
                found = label;
        }
        if (found)
            return found;
        for (QLabel *label : labels_) {
            const QRect at = label->geometry();
            if (sameRow(at, place) && at.right() < place.left() && !besideFields_.count(label) &&
                (!found || at.right() > found->geometry().right()))
                found = label;
        }
        return found;
    }

    // A status text captioned by the label just above it.
    QLabel *statusCaption(const QLabel *status) const {
        const QRect place = status->geometry();
        for (QLabel *label : labels_) {
            const QRect at = label->geometry();
            const int gap = place.top() - at.bottom() - 1;
            if (label != status && label->text() != StatusPlaceholder &&
                std::abs(at.left() - place.left()) <= CaptionAlign && gap >= 0 &&
                gap <= CaptionGapAbove)
                return label;
        }
        return nullptr;
    }

    const QList<QLabel *> &labels() const { return labels_; }

private:
    QWidget *findUnit(const QWidget *field) const {
        const QRect place = field->geometry();
        QWidget *found = nullptr;
        const auto consider = [&](QWidget *candidate) {
            const QRect at = candidate->geometry();
            if (candidate != field && sameRow(at, place) &&
                at.left() >= place.right() + 1 - UnitOverlap &&
                at.left() <= place.right() + 1 + UnitGap &&
                (!found || at.left() < found->geometry().left()))
                found = candidate;
        };
        for (QLabel *label : labels_)
            consider(label);
        for (QWidget *other : fields_)
            consider(other);
        return found;
    }

    // Labels after the unit on the field's row, up to the next field ("10 dBm max.").
    QList<QLabel *> findNotes(const QWidget *field) const {
        const QWidget *unit = units_.at(field);
        if (!unit)
            return {};
        const QRect place = field->geometry();
        int end = std::numeric_limits<int>::max();
        for (const QWidget *other : fields_) {
            const QRect at = other->geometry();
            if (other != field && other != unit && sameRow(at, place) && at.left() > place.right())
                end = std::min(end, at.left());
        }
        QList<QLabel *> notes;
        for (QLabel *label : labels_) {
            const QRect at = label->geometry();
            if (label != unit && sameRow(at, place) && at.left() > unit->geometry().right() &&
                at.left() < end)
                notes.push_back(label);
        }
        std::sort(notes.begin(), notes.end(), [](const QLabel *a, const QLabel *b) {
            return a->geometry().left() < b->geometry().left();
        });
        return notes;
    }

    QList<QLabel *> labels_;
    QList<QWidget *> fields_;
    std::map<const QWidget *, QWidget *> units_;
    std::map<const QWidget *, QList<QLabel *>> notes_;
    std::set<const QLabel *> besideFields_;
};

QString description(const QString &unit, const QList<QLabel *> &notes) {
    QStringList parts;
    if (!unit.isEmpty())
        parts << unit;
    for (const QLabel *note : notes)
        parts << note->text();
    return parts.join(QStringLiteral(", "));
}

void nameFields(QWidget *container) {
    const Neighbours around(container);
    std::map<const QLabel *, int> captionUses;
    for (QWidget *field : around.fields()) {
        if (const QLabel *caption = around.caption(field))
            ++captionUses[caption];
    }
    for (QWidget *field : around.fields()) {
        QLabel *caption = around.caption(field);
        QWidget *unit = around.unit(field);
        if (!caption && !unit)
            continue;
        if (caption) {
            QString name = caption->text();
            // A bare row number means something only with its group's title.
            const auto *group = qobject_cast<const QGroupBox *>(container);
            if (isBareNumber(name) && group && !group->title().isEmpty())
                name = group->title() + QLatin1Char(' ') + name;
            if (captionUses[caption] > 1) {
                if (const std::optional<QString> quantity = quantityOf(unitText(unit)))
                    name += QLatin1Char(' ') + *quantity;
            }
            field->setAccessibleName(name);
            if (!caption->buddy())
                caption->setBuddy(field);
        }
        const QList<QLabel *> &notes = around.notes(field);
        field->setAccessibleDescription(description(unitText(unit), notes));
        if (auto *list = qobject_cast<QComboBox *>(unit)) {
            // Qt reads a list's value as its name here and its label through the buddy
            // relation; with no label of its own, the unit list says what it is in its
            // description as well.
            const QString listName = field->accessibleName() + QStringLiteral(" unit");
            list->setAccessibleName(listName);
            list->setAccessibleDescription(listName);
            // The field's unit is whatever the list shows now.
            QObject::connect(list, &QComboBox::currentTextChanged, field,
                             [field, notes](const QString &text) {
                                 field->setAccessibleDescription(description(text, notes));
                             });
        }
    }
    for (QLabel *label : around.labels()) {
        if (label->text() != StatusPlaceholder)
            continue;
        if (const QLabel *caption = around.statusCaption(label))
            label->setAccessibleDescription(caption->text());
    }
}

} // namespace

void nameControlsFromLabels(QWidget *window, QTabWidget *pages) {
    // Unnamed, a group inside a group would be read with the outer one's title.
    for (QGroupBox *group : window->findChildren<QGroupBox *>()) {
        if (!group->title().isEmpty())
            group->setAccessibleName(group->title());
    }
    nameFields(window);
    for (QWidget *container : window->findChildren<QWidget *>())
        nameFields(container);
    for (int index = 0; index < pages->count(); ++index) {
        QWidget *page = pages->widget(index);
        page->setAccessibleName(pages->tabText(index));
        // Three pages have a "Set": a button says which page it sends.
        for (QPushButton *button : page->findChildren<QPushButton *>())
            button->setAccessibleDescription(pages->tabText(index));
    }
    if (auto *ack = window->findChild<QLabel *>(AckMarkName))
        ack->setAccessibleDescription(AckMarkDescription);
}
