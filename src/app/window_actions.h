// SPDX-License-Identifier: MIT
#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QPoint;
class QWidget;

// One entry of the window's context menu.
struct WindowActionEntry {
    QString name; // the action's object name, by which tests find it
    QString text;
    QKeySequence keys;
    std::function<void()> run; // an exception goes to the error box
    bool checkable = false;
};

// The window's actions and its context menu. Each action is added to the window, so its
// shortcut works without the menu, and the menu shows every shortcut. The right button
// anywhere on the window, the Menu key and Shift+F10 open the menu where the pointer or the
// focus is; on a text field, the field's own edit menu (undo, cut, copy, paste) opens, with
// the window's actions as its last entry, a submenu.
class WindowActions : public QObject {
    Q_OBJECT
public:
    explicit WindowActions(QWidget *window);

    QAction *add(const WindowActionEntry &entry);
    void addSeparator();
    // Every entry in menu order; a separator is an action too.
    const QList<QAction *> &entries() const { return entries_; }

    // Opens the window's menu at globalPos; it goes when closed.
    void popup(const QPoint &globalPos);
    // Opens a text field's menu with the window's as a submenu.
    void popupOnField(QWidget *field, const QPoint &globalPos);

    // The submenu's title on a text field.
    static inline const QString FieldSubmenuTitle = QStringLiteral("Panel");

private:
    QMenu *windowMenu(QWidget *parent) const;
    // The Menu key and Shift+F10: a context menu event for the focused control, as the
    // platform sends for the Menu key where it does.
    void openFromKeyboard();

    QWidget *window_;
    QList<QAction *> entries_;
};
