// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QTest>

#include <initializer_list>
#include <string>
#include <vector>

namespace dds::test {

// QtTest rows from a shared case table (support/control_cases.h), picked by name, so the
// window is driven with settings whose bytes the page tests pin down. The row holds the
// case's index in the table.
template <typename Case>
void addCaseRows(const std::vector<Case> &cases, std::initializer_list<std::string> names) {
    QTest::addColumn<int>("row");
    for (const std::string &name : names) {
        for (std::size_t i = 0; i < cases.size(); ++i) {
            if (name == cases[i].name)
                QTest::newRow(cases[i].name) << static_cast<int>(i);
        }
    }
}

inline QString qText(const std::string &text) {
    return QString::fromStdString(text);
}

} // namespace dds::test
