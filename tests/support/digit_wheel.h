// SPDX-License-Identifier: MIT
#pragma once

#include <QPoint>

class QLineEdit;

namespace dds::test {

// The middle of character `index` of a field, from where the field draws its cursor before
// and after it (its margins and scrolling included).
QPoint digitCentre(QLineEdit &field, int index);

// The mouse wheel turned by whole notches (up positive) over character `index` of a field.
void turnWheel(QLineEdit &field, int index, int notches);

} // namespace dds::test
