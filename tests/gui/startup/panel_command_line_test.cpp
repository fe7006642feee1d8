// SPDX-License-Identifier: MIT
// The panel's command line, read before any application object exists.

#include "app/panel_command_line.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

using Action = PanelCommandLine::Action;

// Each row's arguments go through the parser and the results are compared with the row. In the
// third row "offscreen" has to be taken as the value of -platform: left over, it would be an
// unexpected argument like "stray" and the action would be UsageError.
TEST(PanelCommandLineTest, ReadsEachOptionAndRefusesTheRest) {
    // Name and version are static application properties, so they can be set with no application
    // object. They must be set before the parser runs, because the help and version rows look for
    // them in its text.
    QCoreApplication::setApplicationName("dds-panel");
    QCoreApplication::setApplicationVersion("9.8.7");
    const struct {
        QStringList arguments;
        Action action;
        bool simulate;
        QString platform;
        QString textHas;
    } cases[] = {
        {{}, Action::Run, false, "", ""},
        {{"--simulate"}, Action::Run, true, "", ""},
        {{"-platform", "offscreen", "--simulate"}, Action::Run, true, "offscreen", ""},
        {{"-style", "fusion", "-reverse"}, Action::Run, false, "", ""},
        {{"--help"}, Action::Help, false, "", "Usage: dds-panel [options]"},
        {{"-h", "--simulate"}, Action::Help, false, "", "--simulate"},
        {{"--version"}, Action::Version, false, "", "dds-panel 9.8.7\n"},
        {{"-v"}, Action::Version, false, "", "dds-panel 9.8.7\n"},
        {{"--no-such-option"}, Action::UsageError, false, "", "no-such-option"},
        {{"stray"}, Action::UsageError, false, "", "unexpected argument 'stray'"},
        {{"-platform"}, Action::UsageError, false, "", "platform"},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(qPrintable(test.arguments.join(' ')));
        // The program name goes first, as in argv; the rows leave it out.
        const PanelCommandLine line =
            parsePanelCommandLine(QStringList{"dds-panel"} + test.arguments);
        EXPECT_EQ(line.action, test.action);
        EXPECT_EQ(line.options.program.simulate, test.simulate);
        EXPECT_EQ(line.options.platform, test.platform);
        // Only containment is checked, so the wording around the expected piece may change; the
        // whole text is printed on failure.
        EXPECT_TRUE(line.text.contains(test.textHas)) << qPrintable(line.text);
    }
}

TEST(PanelCommandLineTest, KeepsWhereQtsOwnOptionsSendTheWindow) {
    const PanelCommandLine line =
        parsePanelCommandLine({"dds-panel", "-display", ":5", "-platform", "xcb"});
    EXPECT_EQ(line.action, Action::Run);
    EXPECT_EQ(line.options.display, ":5");
    EXPECT_EQ(line.options.platform, "xcb");
}

TEST(PanelCommandLineTest, HelpLeavesQtsOwnOptionsOut) {
    const PanelCommandLine line = parsePanelCommandLine({"dds-panel", "--help"});
    EXPECT_FALSE(line.text.contains("platform"));
    EXPECT_FALSE(line.text.contains("<executable_name>"));
}

} // namespace
