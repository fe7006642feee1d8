// SPDX-License-Identifier: MIT
#include "cli/discover_command.h"

#include <gtest/gtest.h>

namespace dds::cli {
namespace {

// Pins the exact text of the two output forms of discover, the aligned table and the JSON array,
// both made from the same two generators. The second one carries quotes and a backslash in its
// name and serial, which the table prints as they are and JSON must escape.
const std::vector<dnssd::AnnouncedGenerator> Found{
    {QStringLiteral("DDS generator A1"), QStringLiteral("bench.local"),
     QStringLiteral("192.168.10.5"), 5025, QStringLiteral("A1")},
    {QStringLiteral("DDS generator \"Lab\" \\ 2"), QStringLiteral("lab-pc-with-long-name.local"),
     QStringLiteral("fe80::1"), 5026, QStringLiteral("\"Lab\" \\ 2")},
};

TEST(DiscoverOutput, TableAlignsEveryColumnUnderItsHeading) {
    // A column is as wide as its longest cell plus two spaces: the longer instance name has 23
    // characters, so HOST starts after 25.
    const std::vector<std::string> expected{
        "INSTANCE                 HOST                         ADDRESS       PORT  SERIAL",
        "DDS generator A1         bench.local                  192.168.10.5  5025  A1",
        "DDS generator \"Lab\" \\ 2  lab-pc-with-long-name.local  fe80::1       5026  \"Lab\" \\ 2",
    };
    EXPECT_EQ(discoveredTable(Found), expected);
}

TEST(DiscoverOutput, JsonIsOneArrayWithEscapedStrings) {
    EXPECT_EQ(discoveredJson(Found),
              R"([{"address":"192.168.10.5","host":"bench.local","instance":"DDS generator A1",)"
              R"("port":5025,"serial":"A1"},)"
              R"({"address":"fe80::1","host":"lab-pc-with-long-name.local",)"
              R"("instance":"DDS generator \"Lab\" \\ 2","port":5026,"serial":"\"Lab\" \\ 2"}])");
    // Finding nothing must still give a valid JSON array.
    EXPECT_EQ(discoveredJson({}), "[]");
}

} // namespace
} // namespace dds::cli
