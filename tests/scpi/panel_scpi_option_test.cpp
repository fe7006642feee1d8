// SPDX-License-Identifier: MIT
// dds-panel --scpi[=PORT]: the option that starts the window's SCPI server.

#include "app/panel_command_line.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(PanelScpiOption, TakesAnOptionalPort) {
    const struct {
        QStringList arguments;
        PanelCommandLine::Action action;
        std::optional<std::uint16_t> port;
        QString textHas;
    } cases[] = {
        {{}, PanelCommandLine::Action::Run, std::nullopt, ""},
        {{"--scpi"}, PanelCommandLine::Action::Run, 5025, ""},
        {{"-scpi", "--simulate"}, PanelCommandLine::Action::Run, 5025, ""},
        {{"--scpi=5555"}, PanelCommandLine::Action::Run, 5555, ""},
        {{"--scpi=0"}, PanelCommandLine::Action::Run, 0, ""},
        {{"--scpi=65536"}, PanelCommandLine::Action::UsageError, std::nullopt, "'65536'"},
        {{"--scpi=+5"}, PanelCommandLine::Action::UsageError, std::nullopt, "not a port number"},
        {{"--scpi="}, PanelCommandLine::Action::UsageError, std::nullopt, "not a port number"},
        // The port goes with '='; a separate word is an argument of its own.
        {{"--scpi", "5555"}, PanelCommandLine::Action::UsageError, std::nullopt, "'5555'"},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(qPrintable(test.arguments.join(' ')));
        const PanelCommandLine line =
            parsePanelCommandLine(QStringList{"dds-panel"} + test.arguments);
        EXPECT_EQ(line.action, test.action);
        EXPECT_EQ(line.options.scpiPort, test.port);
        EXPECT_TRUE(line.text.contains(test.textHas)) << qPrintable(line.text);
    }
}

} // namespace
