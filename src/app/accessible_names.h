// SPDX-License-Identifier: MIT
#pragma once

class QTabWidget;
class QWidget;

// Gives every control of the window the accessible name and description a screen reader
// reads, taken from the labels the layout puts beside it, so that no caption is typed twice:
// an edit box or list is named by the label above it or before it on its row and described
// by the unit after it ("Frequency, MHz, 100"); a list that is another field's unit is named
// after that field and its choice describes the field; a status text is described by the
// caption above it; each page is named by its tab and each button described by its page.
// Call once the layout is built and its lists filled.
void nameControlsFromLabels(QWidget *window, QTabWidget *pages);
