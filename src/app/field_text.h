#pragma once

#include <QLineEdit>

#include <string>

// A field's current text, as the entry rules read it.
inline std::string fieldText(const QLineEdit *field) {
    return field->text().toStdString();
}
