// SPDX-License-Identifier: MIT
#pragma once

#include "app/tform1.h"
#include "support/control_cases.h"

#include <QStringList>

#include <algorithm>
#include <cstring>
#include <vector>

namespace dds::test {

// The case of a shared table with this name; a name no case has ends the test program.
template <typename Case> const Case &caseNamed(const std::vector<Case> &cases, const char *name) {
    const auto it = std::find_if(cases.begin(), cases.end(),
                                 [&](const Case &c) { return std::strcmp(c.name, name) == 0; });
    if (it == cases.end())
        qFatal("no case named '%s'", name);
    return *it;
}

// A page's fields filled in as a user would for a case of the shared tables; its Set button
// is left to the test.
void fillManualPage(TForm1 &form, const control_cases::ManualCase &c);
void fillPresetsPage(TForm1 &form, const control_cases::PresetsCase &c);
void fillCorrectionPage(TForm1 &form, const control_cases::CorrectionCase &c);
void fillPllPage(TForm1 &form, const control_cases::PllCase &c);
void fillSweepPage(TForm1 &form, const control::SweepInputs &inputs);

// Reports as the lines of support/wire_text, for QCOMPARE.
QStringList reportLines(const control_cases::Reports &reports);

} // namespace dds::test
