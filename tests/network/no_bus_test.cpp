// SPDX-License-Identifier: MIT
// Where no system bus can be reached: the announcer says so once and nothing more, and a
// browse answers at once with the reason. The bus is named by DBUS_SYSTEM_BUS_ADDRESS before
// the process first touches it (nothing else in this program does).
#include "dnssd/avahi_announcer.h"
#include "dnssd/service_browser.h"
#include "support/event_pump.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>

namespace dds::dnssd {
namespace {

using namespace std::chrono_literals;

class NoBus : public testing::Test {
protected:
    static void SetUpTestSuite() {
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/dds-test/system_bus_socket");
    }
};

TEST_F(NoBus, TheAnnouncerSaysSoOnceWhateverIsAsked) {
    AvahiAnnouncer announcer;
    QStringList said;
    QObject::connect(&announcer, &AvahiAnnouncer::problem,
                     [&](const QString &text) { said << text; });
    const ServiceRecord record = generatorService({{}, {}, QStringLiteral("A1"), 0}, 5025);
    announcer.announce(record);
    announcer.withdraw();
    announcer.announce(record);
    test::pumpFor(200ms);
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].startsWith(QStringLiteral("not announced on the network: no D-Bus system "
                                                  "bus")))
        << said[0].toStdString();
}

TEST_F(NoBus, ABrowseFailsAtOnceWithTheReason) {
    const auto start = std::chrono::steady_clock::now();
    const BrowseResult result = browseGenerators(5s);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_TRUE(result.found.empty());
    EXPECT_TRUE(result.error.startsWith(QStringLiteral("no D-Bus system bus")))
        << result.error.toStdString();
}

} // namespace
} // namespace dds::dnssd
