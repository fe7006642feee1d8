// SPDX-License-Identifier: MIT
#include "measure/detector_url.h"
#include "support/case_names.h"

#include <gtest/gtest.h>

#include <array>
#include <string_view>

namespace {

using dds::measure::DetectorUrl;
using dds::measure::parseDetectorUrl;
using Kind = DetectorUrl::Kind;

// Checks the split of a detector URL into kind, host, port and path, and the wording of refusals.
// Two tables feed two parameterized tests: one compares the parsed fields, the other looks for a
// fragment of the error text. The URL itself names the case in both.
struct GoodUrl {
    std::string_view url;
    Kind kind;
    std::string_view host;
    std::uint16_t port;
    std::string_view path;
};

// A scpi URL without a port gets 5025, and brackets are stripped from an IPv6 host while its zone
// stays. The device kinds fill only the path, leaving the host empty and the port 0.
constexpr std::array<GoodUrl, 9> GoodUrls{{
    {"scpi://meter.lab", Kind::Scpi, "meter.lab", 5025, ""},
    {"scpi://10.0.0.7:5024", Kind::Scpi, "10.0.0.7", 5024, ""},
    {"scpi://127.0.0.1/", Kind::Scpi, "127.0.0.1", 5025, ""},
    {"scpi://[::1]", Kind::Scpi, "::1", 5025, ""},
    {"scpi://[fe80::1%eth0]:65535", Kind::Scpi, "fe80::1%eth0", 65535, ""},
    {"scpi://a:1", Kind::Scpi, "a", 1, ""},
    {"usbtmc:/dev/usbtmc0", Kind::Usbtmc, "", 0, "/dev/usbtmc0"},
    {"tinysa:/dev/ttyACM0", Kind::TinySa, "", 0, "/dev/ttyACM0"},
    {"tinysa:/dev/serial/by-id/usb-tinySA", Kind::TinySa, "", 0, "/dev/serial/by-id/usb-tinySA"},
}};

class GoodDetectorUrl : public testing::TestWithParam<GoodUrl> {};

TEST_P(GoodDetectorUrl, ParsesToItsParts) {
    const GoodUrl &c = GetParam();
    const dds::Result<DetectorUrl> parsed = parseDetectorUrl(c.url);
    // Stops the case here, since the lines below dereference the result.
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(parsed->kind, c.kind);
    EXPECT_EQ(parsed->host, c.host);
    EXPECT_EQ(parsed->port, c.port);
    EXPECT_EQ(parsed->path, c.path);
}

INSTANTIATE_TEST_SUITE_P(Urls, GoodDetectorUrl, testing::ValuesIn(GoodUrls),
                         dds::test::caseNames(GoodUrls, &GoodUrl::url));

struct BadUrl {
    std::string_view url;
    std::string_view says; // part of the refusal
};

// Ports run from 1 to 65535, so 0 and 65536 sit just outside. A bare ::1 is refused because its
// colons can't be told from the one before a port. The scheme is case-sensitive.
constexpr std::array<BadUrl, 14> BadUrls{{
    {"", "unknown kind"},
    {"http://meter", "unknown kind"},
    {"SCPI://meter", "unknown kind"},
    {"scpi://", "no host"},
    {"scpi://:5025", "no host"},
    {"scpi://meter:", "port must be"},
    {"scpi://meter:0", "port must be"},
    {"scpi://meter:65536", "port must be"},
    {"scpi://meter:50x", "port must be"},
    {"scpi://::1", "in brackets"},
    {"scpi://[::1", "closing ']'"},
    {"scpi://me ter", "spaces"},
    {"usbtmc:", "no device node"},
    {"tinysa:ttyACM0", "absolute path"},
}};

class BadDetectorUrl : public testing::TestWithParam<BadUrl> {};

TEST_P(BadDetectorUrl, IsRefusedInOneLineNamingTheUrl) {
    const BadUrl &c = GetParam();
    const dds::Result<DetectorUrl> parsed = parseDetectorUrl(c.url);
    ASSERT_FALSE(parsed.ok());
    // The quotes are part of the match, so even the empty URL must show up, as ''.
    EXPECT_NE(parsed.error().find("'" + std::string(c.url) + "'"), std::string::npos)
        << parsed.error();
    EXPECT_NE(parsed.error().find(c.says), std::string::npos) << parsed.error();
    EXPECT_EQ(parsed.error().find('\n'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Urls, BadDetectorUrl, testing::ValuesIn(BadUrls),
                         dds::test::caseNames(BadUrls, &BadUrl::url));

} // namespace
