// SPDX-License-Identifier: MIT
#include "device/hidapi/udev_monitor.h"

#include <QSocketNotifier>

#include <cstring>
#include <libudev.h>
#include <unistd.h>

namespace dds::device {

namespace {

// Where a udev daemon runs, it leaves its control socket here.
constexpr const char *UdevControlSocket = "/run/udev/control";

} // namespace

// Listens for hidraw events on a libudev netlink socket and turns them into coalesced changes.
// create() does the libudev setup that can fail, then hands the context and monitor to the object,
// which releases them. onReadable() feeds events to the coalescer, whose timer calls changed
// later; openFailed() can ask the same coalescer for another change.
std::unique_ptr<UdevMonitor> UdevMonitor::create(std::function<void()> changed) {
    udev *context = udev_new();
    if (!context)
        return nullptr;
    // Without a daemon nobody sends on the "udev" source, so a monitor on it would stay silent.
    const std::string source = access(UdevControlSocket, F_OK) == 0 ? "udev" : "kernel";
    udev_monitor *monitor = udev_monitor_new_from_netlink(context, source.c_str());
    if (!monitor ||
        udev_monitor_filter_add_match_subsystem_devtype(monitor, "hidraw", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor) < 0 || udev_monitor_get_fd(monitor) < 0) {
        // monitor may be null here, which udev_monitor_unref() accepts.
        udev_monitor_unref(monitor);
        udev_unref(context);
        return nullptr;
    }
    return std::unique_ptr<UdevMonitor>(
        new UdevMonitor(context, monitor, source, std::move(changed)));
}

UdevMonitor::UdevMonitor(udev *context, udev_monitor *monitor, std::string source,
                         std::function<void()> changed)
    : context_(context), monitor_(monitor), source_(std::move(source)),
      coalescer_(std::move(changed)) {
    notifier_ =
        std::make_unique<QSocketNotifier>(udev_monitor_get_fd(monitor_), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                     [this] { onReadable(); });
}

UdevMonitor::~UdevMonitor() {
    // The notifier watches the monitor's descriptor, so it must go before the monitor closes it.
    notifier_.reset();
    udev_monitor_unref(monitor_);
    udev_unref(context_);
}

void UdevMonitor::onReadable() {
    // The socket does not block: take everything queued, then let the coalescer wait.
    while (udev_device *device = udev_monitor_receive_device(monitor_)) {
        const char *action = udev_device_get_action(device);
        // Other actions also restart the quiet window, but only "add" starts the time in which a
        // failed open is retried.
        coalescer_.noteEvent(action && std::strcmp(action, "add") == 0);
        udev_device_unref(device);
    }
}

void UdevMonitor::openFailed() {
    // Events from udev come after its rules have run, so only kernel events need the retry.
    if (source_ == "kernel")
        coalescer_.retryAfterFailedOpen();
}

} // namespace dds::device
