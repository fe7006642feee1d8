// SPDX-License-Identifier: MIT
#include "app/window_actions.h"

#include "app/exception_display.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>
#include <QWidget>

// Keeps the window's actions in one ordered list and builds a new menu from it for each request,
// alone or as a submenu of a text field's edit menu. The constructor hooks up the text fields it
// finds under the window, so they must exist by then; a field made later keeps only Qt's own menu.
WindowActions::WindowActions(QWidget *window) : QObject(window), window_(window) {
    for (const QKeySequence &keys :
         {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)})
        connect(new QShortcut(keys, window), &QShortcut::activated, this,
                &WindowActions::openFromKeyboard);
    // Every text field keeps its edit menu, with the window's beside it.
    for (QLineEdit *field : window->findChildren<QLineEdit *>()) {
        field->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(field, &QWidget::customContextMenuRequested, this,
                [this, field](const QPoint &pos) { popupOnField(field, field->mapToGlobal(pos)); });
    }
}

QAction *WindowActions::add(const WindowActionEntry &entry) {
    auto *action = new QAction(entry.text, window_);
    action->setObjectName(entry.name);
    action->setShortcut(entry.keys);
    action->setShortcutVisibleInContextMenu(true);
    action->setCheckable(entry.checkable);
    // The lambda holds its own copy of run, because entry is only a reference and may be gone when
    // the action is triggered.
    connect(action, &QAction::triggered, this, [run = entry.run] { runGuarded(run); });
    window_->addAction(action);
    entries_.append(action);
    return action;
}

void WindowActions::addSeparator() {
    auto *separator = new QAction(this);
    separator->setSeparator(true);
    entries_.append(separator);
}

QMenu *WindowActions::windowMenu(QWidget *parent) const {
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("WindowMenu"));
    // addActions does not take ownership, so a menu deleted on closing leaves the actions alive
    // for the next one.
    menu->addActions(entries_);
    return menu;
}

void WindowActions::popup(const QPoint &globalPos) {
    QMenu *menu = windowMenu(window_);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

void WindowActions::popupOnField(QWidget *field, const QPoint &globalPos) {
    auto *edit = qobject_cast<QLineEdit *>(field);
    if (!edit) {
        popup(globalPos);
        return;
    }
    QMenu *menu = edit->createStandardContextMenu();
    menu->setObjectName(QStringLiteral("FieldMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addSeparator();
    // Parented to the field's menu, since addMenu takes no ownership: both are deleted together.
    QMenu *submenu = windowMenu(menu);
    submenu->setTitle(FieldSubmenuTitle);
    menu->addMenu(submenu);
    menu->popup(globalPos);
}

void WindowActions::openFromKeyboard() {
    QWidget *target = QApplication::focusWidget();
    // With no focus, or with the focus in another window, the menu opens for the window itself.
    if (!target || target->window() != window_)
        target = window_;
    // Where Qt puts a keyboard context menu: at the text cursor, or the control's middle.
    const QPoint pos = target->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    // Can live on the stack because sendEvent delivers it before returning.
    QContextMenuEvent event(QContextMenuEvent::Keyboard, pos, target->mapToGlobal(pos));
    QApplication::sendEvent(target, &event);
}
