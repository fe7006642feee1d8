// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <chrono>
#include <vector>

namespace dds::dnssd {

struct AnnouncedGenerator {
    QString instance; // "DDS generator <serial>"
    QString host;     // as announced, e.g. "benchpc.local"
    QString address;  // resolved address text
    quint16 port = 0;
    QString serial; // TXT SerialNumber
};

struct BrowseResult {
    std::vector<AnnouncedGenerator> found;
    QString error; // not empty when browsing could not be done (e.g. no Avahi daemon)
};

// Browses _scpi-raw._tcp through the system's Avahi daemon for up to `timeout`, keeping the
// services announced by this program (by their TXT); runs its own event loop, so call it
// where blocking is fine (dds-ctl).
BrowseResult browseGenerators(std::chrono::milliseconds timeout);

} // namespace dds::dnssd
