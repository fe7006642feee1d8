// SPDX-License-Identifier: MIT
#include "app/page_keys.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>

namespace {

constexpr int NextPage = 1;
constexpr int PreviousPage = -1;

// An editable list keeps Enter: there it takes the typed text as the list's choice, and its
// own edit box hands the key on to it unclaimed.
bool isField(const QWidget *widget) {
    if (const auto *list = qobject_cast<const QComboBox *>(widget))
        return !list->isEditable();
    if (qobject_cast<const QRadioButton *>(widget) || qobject_cast<const QCheckBox *>(widget))
        return true;
    return qobject_cast<const QLineEdit *>(widget) &&
           !qobject_cast<const QComboBox *>(widget->parentWidget());
}

bool isEnter(const QKeyEvent *key) {
    const Qt::KeyboardModifiers others = key->modifiers() & ~Qt::KeypadModifier;
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           others == Qt::NoModifier;
}

} // namespace

PageKeys::PageKeys(QWidget *window, QTabWidget *pages, const std::vector<PageSet> &sets)
    : QObject(window), pages_(pages) {
    // The tab widget turns pages on Ctrl+Tab only when the key reaches it unclaimed (a list
    // keeps it), and not at all on Ctrl+PgUp/PgDn: as window shortcuts they work from any
    // control.
    const auto bind = [this, window](const QKeySequence &keys, int step) {
        auto *shortcut = new QShortcut(keys, window);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, step] { turnPage(step); });
    };
    bind(QKeySequence(Qt::CTRL | Qt::Key_Tab), NextPage);
    bind(QKeySequence(Qt::CTRL | Qt::Key_PageDown), NextPage);
    bind(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), PreviousPage);
    bind(QKeySequence(Qt::CTRL | Qt::Key_PageUp), PreviousPage);

    for (const PageSet &set : sets) {
        for (QWidget *child : set.page->findChildren<QWidget *>()) {
            if (!isField(child))
                continue;
            sets_[child] = set.set;
            child->installEventFilter(this);
        }
    }
}

bool PageKeys::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (!isEnter(key))
        return false;
    const auto set = sets_.find(watched);
    if (set == sets_.end())
        return false;
    if (!key->isAutoRepeat())
        set->second->click();
    return true;
}

void PageKeys::turnPage(int step) {
    const int count = pages_->count();
    if (count == 0)
        return;
    for (int tried = 1; tried <= count; ++tried) {
        const int index = ((pages_->currentIndex() + step * tried) % count + count) % count;
        if (pages_->isTabEnabled(index)) {
            pages_->setCurrentIndex(index);
            break;
        }
    }
    // A page with nothing to focus leaves the focus nowhere useful: the tabs take it, so the
    // arrow keys go on from there.
    QWidget *focus = pages_->window()->focusWidget();
    if (!focus || !focus->isVisible() || focus == pages_->currentWidget())
        pages_->tabBar()->setFocus(Qt::TabFocusReason);
}
