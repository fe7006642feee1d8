#pragma once

#include "form_fixture.h"
#include "support/control_cases.h"

#include <QString>
#include <QTest>

#include <string>

namespace control_gui {

// Rows of a shared case table by name, so the window is driven with settings whose bytes
// the page tests pin down.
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

inline Reports asReports(const control_cases::Reports &reports) {
    return Reports(reports.begin(), reports.end());
}

} // namespace control_gui
