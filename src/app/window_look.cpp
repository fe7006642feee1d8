// SPDX-License-Identifier: MIT
#include "app/window_look.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTabBar>
#include <QTabWidget>

namespace {

constexpr int WindowFontPixelSize = 11;
const QString LayoutFontFamily = QStringLiteral("MS Sans Serif");
// Liberation Sans and Arimo share Arial's metrics, a few percent wider than the layout font.
const QStringList LayoutFontSubstitutes = {QStringLiteral("Liberation Sans"),
                                           QStringLiteral("Arimo"), QStringLiteral("Arial")};

// Tabs padded like the layout's: the usual style padding would push the last tabs behind
// scroll arrows.
constexpr int CompactTabPadding = 10;

class CompactTabStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    int pixelMetric(PixelMetric metric, const QStyleOption *option,
                    const QWidget *widget) const override {
        if (metric == PM_TabBarTabHSpace)
            return CompactTabPadding;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

void installFontSubstitutes() {
    QFont::insertSubstitutions(LayoutFontFamily, LayoutFontSubstitutes);
}

void applyWindowFont(QWidget *window) {
    QFont font = window->font();
    font.setPixelSize(WindowFontPixelSize);
    window->setFont(font);
}

void useCompactTabs(QTabWidget *pages) {
    QTabBar *tabs = pages->tabBar();
    auto *style = new CompactTabStyle(QStyleFactory::create(QApplication::style()->name()));
    style->setParent(tabs);
    tabs->setStyle(style);
}

void autoSizeLabels(QWidget *root) {
    for (QLabel *label : root->findChildren<QLabel *>())
        label->adjustSize();
}

void setAutoSizedText(QLabel *label, const QString &text) {
    label->setText(text);
    label->adjustSize();
}
