// SPDX-License-Identifier: MIT
// --allow PREFIX[,PREFIX...]: which lists are prefixes, and which peers they let in.

#include "scpi/server/allowed_clients.h"

#include <gtest/gtest.h>

#include <vector>

using dds::scpi::AllowedClients;

namespace {

// Checks the client filter with two tables: how a list of address prefixes is read and written
// back, and which peers the parsed list lets in. Both go through parse, and the second asks allows
// for one peer per row. IPv4 addresses in their IPv6-mapped form are treated as plain IPv4
// throughout.
TEST(AllowedClients, ReadsPrefixListsAndRefusesAnythingElse) {
    const struct {
        const char *list;
        const char *text; // as read back; nullptr: refused
    } cases[] = {
        {"192.168.10.0/24", "192.168.10.0/24"},
        {"192.168.10.77/24", "192.168.10.0/24"},
        {" 10.0.0.0/8 , fd00::/8 ", "10.0.0.0/8, fd00::/8"},
        {"192.168.10.7", "192.168.10.7/32"},
        {"::1", "::1/128"},
        {"::ffff:10.0.0.0/104", "10.0.0.0/8"},
        {"0.0.0.0/0", "0.0.0.0/0"},
        {"", nullptr},
        {"10.0.0.0/8,", nullptr},
        {"10.0.0.0/33", nullptr},
        {"::/129", nullptr},
        {"10.0.0.0/", nullptr},
        {"10.0.0.0/-1", nullptr},
        {"10/8", nullptr},
        {"example.org", nullptr},
        {"192.168.10.0/24;10.0.0.0/8", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.list);
        const auto allowed = AllowedClients::parse(c.list);
        // Refused rows end here, as there is no parsed value to read the text from.
        if (!c.text) {
            ASSERT_FALSE(allowed);
            EXPECT_TRUE(allowed.error().contains("is not an address prefix"))
                << qPrintable(allowed.error());
            continue;
        }
        ASSERT_TRUE(allowed) << qPrintable(allowed.error());
        EXPECT_EQ(allowed->text(), c.text);
    }
}

TEST(AllowedClients, LetsInThePeersOfItsPrefixes) {
    // Families do not mix: the IPv4 loopback prefix does not admit ::1, nor the reverse. For
    // fd00::/8 only the first byte counts, so fd12 is in and fe80 is out.
    const struct {
        const char *list;
        const char *peer;
        bool allowed;
    } cases[] = {
        {"192.168.10.0/24", "192.168.10.200", true},
        {"192.168.10.0/24", "192.168.11.1", false},
        {"192.168.10.0/24", "::ffff:192.168.10.9", true},
        {"192.168.10.0/24", "::ffff:192.168.11.9", false},
        {"127.0.0.0/8", "::1", false},
        {"::1", "127.0.0.1", false},
        {"fd00::/8", "fd12:3456::1", true},
        {"fd00::/8", "fe80::1", false},
        {"10.0.0.0/8,fd00::/8", "fd00::5", true},
        {"10.0.0.0/8,fd00::/8", "10.1.2.3", true},
        {"10.0.0.0/8,fd00::/8", "11.1.2.3", false},
        // Only the mapped form counts as IPv4: an IPv4-compatible address does not.
        {"10.0.0.0/8", "::10.1.2.3", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.list) + " " + c.peer);
        const auto allowed = AllowedClients::parse(c.list);
        ASSERT_TRUE(allowed);
        EXPECT_EQ(allowed->allows(QHostAddress(QString(c.peer))), c.allowed);
    }
    // An object built without a list has no restriction and lets in every peer.
    EXPECT_TRUE(AllowedClients().everyone());
    EXPECT_TRUE(AllowedClients().allows(QHostAddress("203.0.113.9")));
    EXPECT_EQ(dds::scpi::plainAddress(QHostAddress("::ffff:10.1.2.3")).toString(), "10.1.2.3");
    EXPECT_EQ(dds::scpi::plainAddress(QHostAddress("fd00::1")).toString(), "fd00::1");
}

} // namespace
