// SPDX-License-Identifier: MIT
#include "measure/detector_url.h"

#include <charconv>

namespace dds::measure {

namespace {

constexpr std::string_view ScpiScheme = "scpi://";
constexpr std::string_view UsbtmcScheme = "usbtmc:";
constexpr std::string_view TinySaScheme = "tinysa:";
constexpr unsigned MaxPort = 65535;

Refused<std::string> refuse(std::string_view url, std::string_view why) {
    return Refused{"detector '" + std::string(url) + "': " + std::string(why)};
}

bool hasControlOrSpace(std::string_view text) {
    // The cast keeps bytes from 0x80 up, as in UTF-8 names, from comparing as negative and being
    // taken for control characters.
    for (const char c : text)
        if (static_cast<unsigned char>(c) <= ' ' || c == '\x7f')
            return true;
    return false;
}

Result<DetectorUrl> parseScpi(std::string_view url, std::string_view rest) {
    DetectorUrl parsed;
    parsed.kind = DetectorUrl::Kind::Scpi;
    parsed.port = DefaultScpiPort;
    if (!rest.empty() && rest.back() == '/')
        rest.remove_suffix(1);
    std::string_view host;
    std::string_view port;
    bool hasPort = false;
    if (rest.starts_with('[')) {
        const auto close = rest.find(']');
        if (close == std::string_view::npos)
            return refuse(url, "an IPv6 address needs its closing ']'");
        // For "[::1]:5025" close is 4, the host becomes "::1" and after is ":5025".
        host = rest.substr(1, close - 1);
        const std::string_view after = rest.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':')
                return refuse(url, "only ':PORT' may follow the address");
            port = after.substr(1);
            hasPort = true;
        }
    } else {
        const auto colon = rest.find(':');
        // With two colons and no brackets, the last group of an IPv6 address could not be told
        // from a port.
        if (colon != std::string_view::npos && rest.find(':', colon + 1) != std::string_view::npos)
            return refuse(url, "an IPv6 address goes in brackets: scpi://[ADDRESS]:PORT");
        host = rest.substr(0, colon);
        if (colon != std::string_view::npos) {
            port = rest.substr(colon + 1);
            hasPort = true;
        }
    }
    if (host.empty())
        return refuse(url, "no host (scpi://HOST[:PORT])");
    if (hasControlOrSpace(host) || host.find('/') != std::string_view::npos)
        return refuse(url, "the host may not hold spaces, control characters or '/'");
    if (hasPort) {
        unsigned value = 0;
        const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
        // The value is read into an unsigned, wider than the port field, so 65536 is seen as too
        // large here rather than wrapping to 0 in the cast below.
        if (port.empty() || error != std::errc{} || end != port.data() + port.size() ||
            value == 0 || value > MaxPort)
            return refuse(url, "the port must be a number from 1 to 65535");
        parsed.port = static_cast<std::uint16_t>(value);
    }
    parsed.host = std::string(host);
    return parsed;
}

Result<DetectorUrl> parseDevice(std::string_view url, std::string_view path,
                                DetectorUrl::Kind kind) {
    if (path.empty())
        return refuse(url, "no device node after the scheme");
    if (!path.starts_with('/'))
        return refuse(url, "the device node must be an absolute path, like /dev/ttyACM0");
    if (hasControlOrSpace(path))
        return refuse(url, "the device node may not hold spaces or control characters");
    DetectorUrl parsed;
    parsed.kind = kind;
    parsed.path = std::string(path);
    return parsed;
}

} // namespace

Result<DetectorUrl> parseDetectorUrl(std::string_view url) {
    if (url.starts_with(ScpiScheme))
        return parseScpi(url, url.substr(ScpiScheme.size()));
    if (url.starts_with(UsbtmcScheme))
        return parseDevice(url, url.substr(UsbtmcScheme.size()), DetectorUrl::Kind::Usbtmc);
    if (url.starts_with(TinySaScheme))
        return parseDevice(url, url.substr(TinySaScheme.size()), DetectorUrl::Kind::TinySa);
    return refuse(url, "unknown kind: use scpi://HOST[:PORT], usbtmc:/dev/usbtmcN or "
                       "tinysa:/dev/ttyACMN");
}

} // namespace dds::measure
