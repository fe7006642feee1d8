// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

#include <map>
#include <vector>

class QAbstractButton;
class QTabWidget;
class QWidget;

// A page and the button that sends it.
struct PageSet {
    QWidget *page;
    QAbstractButton *set;
};

// The window's keys for its pages. Ctrl+Tab and Ctrl+PgDn go to the next page, Ctrl+Shift+Tab
// and Ctrl+PgUp to the one before, wrapping round, from wherever the focus is in the window.
// Enter (Return or the keypad's Enter) in a field of one of the given pages presses that
// page's Set, as a click would: the same handler, so the same reports. A field is an edit
// box, a drop-down list, a radio item or a check box; buttons keep their own keys, and a list
// that takes typed text (the unit list) keeps Enter to take it. An Enter held down presses
// Set once, not once per repeat.
class PageKeys : public QObject {
    Q_OBJECT

public:
    PageKeys(QWidget *window, QTabWidget *pages, const std::vector<PageSet> &sets);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void turnPage(int step);

    QTabWidget *pages_;
    // Each watched field and its page's Set.
    std::map<const QObject *, QAbstractButton *> sets_;
};
