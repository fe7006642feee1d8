// SPDX-License-Identifier: MIT
// dds-panel --scpi[=PORT], --listen, --allow: the options of the window's SCPI server.

#include "app/panel_command_line.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(PanelScpiOption, TakesAnOptionalPort) {
    // The cases cover the ends of the port range: 0 is a valid port, while 65536 is one more than
    // 16 bits can hold. Without '=' the port is 5025.
    const struct {
        QStringList arguments;
        PanelCommandLine::Action action;
        // Empty when the server is not asked for or the options are refused. This is different
        // from port 0, which is a port given by the user, so callers must test for a value and not
        // for zero.
        std::optional<std::uint16_t> port;
        // A part of the message, so a usage error can be checked for the argument it names without
        // fixing the whole wording.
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
        // The program name goes first, as in argv, so the parser does not take the first option
        // for it.
        const PanelCommandLine line =
            parsePanelCommandLine(QStringList{"dds-panel"} + test.arguments);
        EXPECT_EQ(line.action, test.action);
        EXPECT_EQ(line.options.scpiPort, test.port);
        EXPECT_TRUE(line.text.contains(test.textHas)) << qPrintable(line.text);
    }
}

// --listen and --allow, as dds-ctl serve takes them, and only beside --scpi.
TEST(PanelScpiOption, TakesAnAddressAndTheClientsAllowed) {
    const struct {
        QStringList arguments;
        PanelCommandLine::Action action;
        QString address;
        QString allowed;
        QString textHas;
    } cases[] = {
        {{"--scpi"}, PanelCommandLine::Action::Run, "127.0.0.1", "", ""},
        {{"--scpi", "--listen", "0.0.0.0"}, PanelCommandLine::Action::Run, "0.0.0.0", "", ""},
        {{"--scpi=0", "--listen=::"}, PanelCommandLine::Action::Run, "::", "", ""},
        {{"--scpi", "--listen", "0.0.0.0", "--allow", "192.168.10.0/24,fd00::/8"},
         PanelCommandLine::Action::Run,
         "0.0.0.0",
         "192.168.10.0/24, fd00::/8",
         ""},
        {{"--scpi", "--listen", "example"},
         PanelCommandLine::Action::UsageError,
         "127.0.0.1",
         "",
         "listen address 'example' is not an IP address"},
        {{"--scpi", "--allow", "10.0.0.0/33"},
         PanelCommandLine::Action::UsageError,
         "127.0.0.1",
         "",
         "--allow: '10.0.0.0/33' is not an address prefix"},
        {{"--listen", "0.0.0.0"},
         PanelCommandLine::Action::UsageError,
         "127.0.0.1",
         "",
         "--listen goes with --scpi"},
        {{"--allow", "10.0.0.0/8"},
         PanelCommandLine::Action::UsageError,
         "127.0.0.1",
         "",
         "--allow goes with --scpi"},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(qPrintable(test.arguments.join(' ')));
        const PanelCommandLine line =
            parsePanelCommandLine(QStringList{"dds-panel"} + test.arguments);
        EXPECT_EQ(line.action, test.action);
        // Checked for usage errors too, so an address or prefix from a refused command line cannot
        // slip into the options.
        EXPECT_EQ(line.options.scpiAddress.toString(), test.address);
        EXPECT_EQ(line.options.scpiAllowed.text(), test.allowed);
        EXPECT_TRUE(line.text.contains(test.textHas)) << qPrintable(line.text);
    }
}

} // namespace
