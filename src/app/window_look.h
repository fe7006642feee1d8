// SPDX-License-Identifier: MIT
#pragma once

class QLabel;
class QString;
class QTabWidget;
class QWidget;

// The layout's font, "MS Sans Serif" 11 px, is not found on Linux: map it onto installed
// sans serifs close to its widths. Call before the window is built.
void installFontSubstitutes();

// Keeps the window's font 11 pixels high whatever the screen's resolution.
void applyWindowFont(QWidget *window);

// Narrows the tab padding so that all six tabs fit one row of the page control.
void useCompactTabs(QTabWidget *pages);

// Sizes every label under root to its text, as the layout's auto-sized labels are.
void autoSizeLabels(QWidget *root);
// Sets a label's text and sizes it to fit, so that no text written at run time is clipped.
void setAutoSizedText(QLabel *label, const QString &text);
