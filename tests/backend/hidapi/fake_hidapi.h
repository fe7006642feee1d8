// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A stand-in for libhidapi-hidraw, linked in its place by the backend tests. It behaves as
// hidapi on hidraw does: a write carries the report number first and returns its length;
// a read returns an unnumbered report without the report number; once a device is
// unplugged, every read and write on its handles returns -1. Each open handle has its own
// input queue, as each open hidraw file has.
namespace fake_hidapi {

struct Device {
    std::string path = {};
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::uint16_t release = 0;
    std::optional<std::wstring> serial = std::nullopt; // nullopt: hidapi gives a null string
    std::optional<std::wstring> manufacturer = std::nullopt;
    std::optional<std::wstring> product = std::nullopt;
    int collections = 1; // hidapi lists a device once per top-level collection
    int openErrno = 0;   // every open fails with this errno
    int maxHandles = -1; // opens beyond this many fail with EBUSY; -1: no limit
};

inline constexpr std::size_t PayloadSize = 8;
using Payload = std::array<std::uint8_t, PayloadSize>;

// Forgets every device, write, setting and recorded misuse.
void reset();

void plug(const Device &device);
// Every handle on the device fails from now on.
void unplug(const std::string &path);

// One input report from the device, delivered to every open handle.
void sendInput(const std::string &path, const Payload &payload);
// Input reports hid_read_timeout has returned for the device at this path.
std::size_t reportsRead(const std::string &path);

// Every write the device took, as hid_write received it, in order.
std::vector<std::vector<std::uint8_t>> writes(const std::string &path);

// While held, a write waits until released (or the device is unplugged).
void holdWrites(bool held);
// Every write takes this long.
void setWriteDelay(std::chrono::milliseconds delay);
// Waits until this many writes are waiting or under way.
bool waitForWritesInProgress(int count, std::chrono::milliseconds timeout);

// Handles opened on the device at this path and not yet closed, unplugged or not.
int openHandles(const std::string &path);
int initCalls();

// Uses hidapi does not allow: a handle used by two threads at once, a handle closed while
// in use, a bad argument. Empty when all was well.
std::vector<std::string> misuse();

} // namespace fake_hidapi
