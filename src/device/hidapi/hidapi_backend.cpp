// SPDX-License-Identifier: MIT
#include "device/hidapi/hidapi_backend.h"

#include "device/hidapi/hidapi_connection.h"
#include "device/hidapi/polling_watcher.h"
#include "device/hidapi/udev_monitor.h"

#include <QString>

#include <cerrno>
#include <cstring>
#include <hidapi.h>
#include <mutex>
#include <set>
#include <unistd.h>
#include <utility>

namespace dds::device {

namespace {

// hidapi leaves a string pointer null when it has no text for it, and building a std::wstring from
// null is undefined, so null becomes an empty string.
std::wstring wide(const wchar_t *text) {
    return text ? std::wstring(text) : std::wstring();
}

std::string utf8(const wchar_t *text) {
    return text ? QString::fromWCharArray(text).toStdString() : std::string();
}

// Trusts the errno of the failed open first. Otherwise it probes the node with access(), whose
// errno is read only after that call has failed; a missing node gives ENOENT there and so does not
// count as a permission problem.
bool permissionDenied(const std::string &path, int openErrno) {
    if (openErrno == EACCES || openErrno == EPERM)
        return true;
    return access(path.c_str(), R_OK | W_OK) != 0 && errno == EACCES;
}

std::string openFailure(const std::string &path, int openErrno) {
    const std::string what = "Cannot open the generator (" + path + "): ";
    if (permissionDenied(path, openErrno)) {
        return what + "permission denied. Install the udev rule 70-dds-panel.rules (the "
                      "dds-panel package does; from source: packaging/70-dds-panel.rules, "
                      "see README) and plug the generator in again.";
    }
    // With no errno to go by, hidapi's own text is used; the null handle asks for its global
    // error, as a failed open leaves no handle to ask.
    std::string reason = openErrno != 0 ? std::strerror(openErrno) : utf8(hid_error(nullptr));
    if (reason.empty())
        reason = "unknown error";
    return what + reason + ".";
}

} // namespace

HidapiBackend::HidapiBackend(Hotplug hotplug, std::chrono::milliseconds pollInterval)
    : hotplug_(hotplug), pollInterval_(pollInterval) {
    // hid_init sets up process-wide state, so it runs once however many backends are built.
    static std::once_flag initialised;
    std::call_once(initialised, [] { hid_init(); });
}

// Defined here, where UdevMonitor and PollingWatcher are complete types; the header only declares
// them, and unique_ptr needs the full type to delete.
HidapiBackend::~HidapiBackend() = default;

std::vector<HidDeviceInfo> HidapiBackend::enumerate() {
    std::vector<HidDeviceInfo> devices;
    std::set<std::string> seen;
    // Zero for both vendor and product matches every device.
    hid_device_info *list = hid_enumerate(0, 0);
    for (const hid_device_info *entry = list; entry; entry = entry->next) {
        // hidapi lists a device once per top-level collection, all with the same path.
        if (!entry->path || !seen.insert(entry->path).second)
            continue;
        HidDeviceInfo info;
        info.path = entry->path;
        info.attributes.VendorID = entry->vendor_id;
        info.attributes.ProductID = entry->product_id;
        info.attributes.VersionNumber = entry->release_number;
        info.serialNumber = wide(entry->serial_number);
        info.manufacturer = wide(entry->manufacturer_string);
        info.product = wide(entry->product_string);
        devices.push_back(std::move(info));
    }
    hid_free_enumeration(list);
    return devices;
}

dds::Result<std::unique_ptr<HidConnection>> HidapiBackend::open(const std::string &path) {
    // Cleared before each open, so that an errno left by an earlier call is not taken for this
    // failure's cause.
    errno = 0;
    hid_device *readHandle = hid_open_path(path.c_str());
    const int readErrno = errno;
    hid_device *writeHandle = nullptr;
    int openErrno = readErrno;
    if (readHandle) {
        errno = 0;
        writeHandle = hid_open_path(path.c_str());
        openErrno = errno;
    }
    if (readHandle && writeHandle)
        return std::unique_ptr<HidConnection>(
            std::make_unique<HidapiConnection>(readHandle, writeHandle));
    // It is both handles or none: when only the second open failed, the first is closed here, and
    // openErrno already holds the second's errno.
    if (readHandle)
        hid_close(readHandle);
    std::string why = openFailure(path, openErrno);
    // These errors can pass once udev has finished with a new node, so the monitor is told.
    if (monitor_ && (openErrno == EACCES || openErrno == EPERM || openErrno == ENOENT))
        monitor_->openFailed();
    return dds::Refused{std::move(why)};
}

void HidapiBackend::watch(std::function<void()> changed) {
    monitor_.reset();
    poller_.reset();
    // Passes a copy of changed, which must stay intact for the poller if create() yields no
    // monitor.
    if (hotplug_ == Hotplug::Monitor)
        monitor_ = UdevMonitor::create(changed);
    if (!monitor_) {
        poller_ = std::make_unique<PollingWatcher>([this] { return snapshot(); },
                                                   std::move(changed), pollInterval_);
    }
}

std::string HidapiBackend::hotplugSource() const {
    if (monitor_)
        return monitor_->source();
    return poller_ ? "polling" : "";
}

std::vector<std::string> HidapiBackend::snapshot() {
    std::vector<std::string> entries;
    for (const HidDeviceInfo &info : enumerate()) {
        // The ids and serial number follow the path, so another device that takes over the same
        // path still changes the entry: "/dev/hidraw3", ids 1 and 2 and serial "A" give
        // "/dev/hidraw3\n1:2:A".
        entries.push_back(info.path + '\n' + std::to_string(info.attributes.VendorID) + ':' +
                          std::to_string(info.attributes.ProductID) + ':' +
                          utf8(info.serialNumber.c_str()));
    }
    return entries;
}

} // namespace dds::device
