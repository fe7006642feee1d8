// SPDX-License-Identifier: MIT
#pragma once

#include "control/page_result.h"

#include <QLineEdit>

#include <string>

// A field's current text, as the entry rules read it.
inline std::string fieldText(const QLineEdit *field) {
    return field->text().toStdString();
}

// Shows a text from elsewhere (a setup file, a table) in a field, as typed.
inline void showText(QLineEdit *field, const std::string &text) {
    field->setText(QString::fromStdString(text));
}

// Writes a page's validated text back into its field; a field the page did not reach
// keeps what it holds.
inline void writeBack(QLineEdit *field, const dds::control::FieldResult &result) {
    if (result.validated)
        field->setText(QString::fromStdString(result.text));
}
