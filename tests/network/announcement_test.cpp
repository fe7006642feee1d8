// SPDX-License-Identifier: MIT
// Against a real Avahi daemon: lan_test.sh runs this inside its own network namespace, with
// its own system bus and daemon, and passes the namespace's address in DDS_LAN_ADDRESS.
#include "dnssd/avahi_announcer.h"
#include "dnssd/service_browser.h"
#include "generator/generator.h"
#include "scpi/server/server_announcement.h"
#include "sim/simulated_bus.h"
#include "sim/simulated_generator.h"
#include "support/event_pump.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace dds::scpi {
namespace {

using namespace std::chrono_literals;

QHostAddress lanAddress() {
    return QHostAddress(qEnvironmentVariable("DDS_LAN_ADDRESS"));
}

// The ports announced now, after a browse; a withdrawn service leaves the daemon's cache a
// second after its goodbye, so this is asked again until it holds.
std::vector<quint16> announcedPorts() {
    const dnssd::BrowseResult result = dnssd::browseGenerators(3s);
    EXPECT_EQ(result.error, QString());
    std::vector<quint16> ports;
    for (const dnssd::AnnouncedGenerator &found : result.found)
        ports.push_back(found.port);
    std::sort(ports.begin(), ports.end());
    return ports;
}

bool portsBecome(const std::vector<quint16> &expected) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (announcedPorts() == expected)
            return true;
        test::pumpFor(500ms);
    }
    return false;
}

class LanAnnouncement : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(lanAddress().isNull()) << "DDS_LAN_ADDRESS: run by lan_test.sh";
    }
    std::function<void(const QString &)> recorder() {
        return [this](const QString &line) { said << line; };
    }
    int saidCount(const QString &text) const {
        return static_cast<int>(std::count_if(
            said.begin(), said.end(), [&](const QString &line) { return line.contains(text); }));
    }

    QStringList said;
};

TEST_F(LanAnnouncement, FollowsTheGeneratorAwayAndBack) {
    auto bus = sim::SimulatedBus::create();
    auto device = bus->plugGenerator();
    generator::Generator core(bus->makeBackend());
    core.takeNow();
    ServerAnnouncement announcement(core, lanAddress(), 5040, recorder());
    ASSERT_TRUE(test::pumpUntil([&] { return saidCount("announced on the network as") == 1; }))
        << said.join('\n').toStdString();
    EXPECT_TRUE(portsBecome({5040}));

    bus->unplugGenerator(device);
    ASSERT_TRUE(test::pumpUntil([&] { return !core.isConnected(); }));
    EXPECT_TRUE(portsBecome({}));

    bus->plugGenerator(device);
    ASSERT_TRUE(test::pumpUntil([&] { return saidCount("announced on the network as") == 2; }))
        << said.join('\n').toStdString();
    const dnssd::BrowseResult result = dnssd::browseGenerators(3s);
    ASSERT_EQ(result.found.size(), 1u);
    EXPECT_EQ(result.found[0].port, 5040);
    EXPECT_EQ(result.found[0].serial, QStringLiteral("SIM-0001"));
    EXPECT_EQ(result.found[0].address, lanAddress().toString());
}

TEST_F(LanAnnouncement, NothingWhileNoGeneratorIsHeld) {
    auto bus = sim::SimulatedBus::create();
    generator::Generator core(bus->makeBackend());
    core.takeNow();
    ASSERT_FALSE(core.isConnected());
    ServerAnnouncement announcement(core, lanAddress(), 5041, recorder());
    test::pumpFor(1500ms);
    EXPECT_EQ(announcedPorts(), std::vector<quint16>{});
    EXPECT_TRUE(said.isEmpty()) << said.join('\n').toStdString();
}

// Two servers of the same generator's serial (two computers with look-alike generators):
// the second takes Avahi's next name, and discover still knows its serial.
TEST_F(LanAnnouncement, ASecondServiceOfTheSameNameIsRenamed) {
    const dnssd::ServiceRecord record = dnssd::generatorService(
        {QStringLiteral("M"), QStringLiteral("D"), QStringLiteral("TWIN"), 0}, 5042);
    dnssd::ServiceRecord twin = record;
    twin.port = 5043;
    QStringList names;
    dnssd::AvahiAnnouncer first;
    dnssd::AvahiAnnouncer second;
    for (dnssd::AvahiAnnouncer *announcer : {&first, &second})
        QObject::connect(announcer, &dnssd::AvahiAnnouncer::announced,
                         [&](const QString &instance, quint16) { names << instance; });
    first.announce(record);
    ASSERT_TRUE(test::pumpUntil([&] { return names.size() == 1; }));
    second.announce(twin);
    ASSERT_TRUE(test::pumpUntil([&] { return names.size() == 2; }));
    EXPECT_EQ(names, QStringList({QStringLiteral("DDS generator TWIN"),
                                  QStringLiteral("DDS generator TWIN #2")}));
    const dnssd::BrowseResult result = dnssd::browseGenerators(3s);
    ASSERT_EQ(result.found.size(), 2u);
    for (const dnssd::AnnouncedGenerator &found : result.found)
        EXPECT_EQ(found.serial, QStringLiteral("TWIN"));

    // Withdrawn and announced again: the same name as before the withdrawal.
    first.withdraw();
    EXPECT_TRUE(portsBecome({5043}));
    first.announce(record);
    ASSERT_TRUE(test::pumpUntil([&] { return names.size() == 3; }));
    EXPECT_TRUE(names.last().startsWith(QStringLiteral("DDS generator TWIN")));
    EXPECT_TRUE(portsBecome({5042, 5043}));
}

} // namespace
} // namespace dds::scpi
