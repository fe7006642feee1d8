// SPDX-License-Identifier: MIT
#include "dnssd/announce_scope.h"

#include <QNetworkInterface>

#include <gtest/gtest.h>

namespace dds::dnssd {
namespace {

// Checks how announceScopeFor turns a listening address into an AnnounceScope: whether to
// announce, on which interface, for which IP version, and with what reason when it refuses. A
// table of ScopeCase rows drives the addresses whose answer is the same on any machine. Two
// further tests cover the dual-stack wildcard, and the addresses the machine really holds, read
// from QNetworkInterface at run time.
struct ScopeCase {
    const char *name;
    const char *address;
    bool announce;
    bool saysWhy; // a reason for the user: beyond loopback, yet not announced
    Family family;
};

class AnnounceScopeOf : public testing::TestWithParam<ScopeCase> {};

TEST_P(AnnounceScopeOf, AnnouncesOnlyWhatOthersCouldReach) {
    const AnnounceScope scope = announceScopeFor(QHostAddress(GetParam().address));
    EXPECT_EQ(scope.announce, GetParam().announce);
    EXPECT_EQ(!scope.why.isEmpty(), GetParam().saysWhy) << scope.why.toStdString();
    EXPECT_EQ(scope.family, GetParam().family);
    if (scope.announce) {
        EXPECT_EQ(scope.interfaceIndex, AnyInterface);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnnounceScopeOf,
    testing::Values(ScopeCase{"loopback_default", "127.0.0.1", false, false, Family::IPv4},
                    ScopeCase{"loopback_other", "127.3.2.1", false, false, Family::IPv4},
                    ScopeCase{"loopback_v6", "::1", false, false, Family::IPv6},
                    ScopeCase{"loopback_v4_mapped", "::ffff:127.0.0.1", false, false, Family::IPv4},
                    ScopeCase{"any_v4", "0.0.0.0", true, false, Family::IPv4},
                    ScopeCase{"any_v6", "::", true, false, Family::IPv6},
                    // Documentation addresses: held by no interface here.
                    ScopeCase{"not_here_v4", "192.0.2.7", false, true, Family::IPv4},
                    ScopeCase{"not_here_v6", "2001:db8::7", false, true, Family::IPv6}),
    [](const testing::TestParamInfo<ScopeCase> &info) { return info.param.name; });

// QHostAddress::Any is Qt's dual-stack wildcard and differs from "::" in the table, which must
// stay Family::IPv6.
TEST(AnnounceScope, DualStackAnyIsAnnouncedForBothVersions) {
    const AnnounceScope scope = announceScopeFor(QHostAddress(QHostAddress::Any));
    EXPECT_TRUE(scope.announce);
    EXPECT_EQ(scope.family, Family::Any);
}

// A specific address is announced on the interface that holds it, whatever this machine has.
TEST(AnnounceScope, ASpecificAddressTakesItsInterface) {
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            // Loopback entries would fail the next check, as the table expects no announcement for
            // them. On a machine with loopback addresses only, nothing is left to check and the
            // test passes.
            if (entry.ip().isLoopback())
                continue;
            const AnnounceScope scope = announceScopeFor(entry.ip());
            EXPECT_TRUE(scope.announce) << entry.ip().toString().toStdString();
            EXPECT_EQ(scope.interfaceIndex, interface.index());
        }
    }
}

} // namespace
} // namespace dds::dnssd
