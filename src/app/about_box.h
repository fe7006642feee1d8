// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

class QWidget;

namespace dds::generator {
class Generator;
}

// The About box's text: the program and its version as built, the held generator (serial,
// release, maker, product) and the wire log's file when there is one.
QString aboutText(const dds::generator::Generator &generator);

// Shows the About box over window without waiting for it to close; one box at a time, its
// text brought up to date when asked again.
void showAboutBox(QWidget *window, const QString &text);
