// SPDX-License-Identifier: MIT
#include "uhid_device.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <linux/uhid.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace dds::kernel_test {

namespace {

constexpr const char *UhidNode = "/dev/uhid";
constexpr const char *HidrawClass = "/sys/class/hidraw";
constexpr auto NodePollInterval = std::chrono::milliseconds(10);

// Cuts text that does not fit and ends it with a zero byte: a 64-byte field takes at most 63 bytes
// of text. The capacity must be at least 1, or capacity - 1 wraps around. A serial cut here no
// longer equals the one findHidrawNode() looks for, so plug() would run into its timeout.
void copyText(std::uint8_t *target, std::size_t capacity, const std::string &text) {
    const std::size_t count = std::min(capacity - 1, text.size());
    std::memcpy(target, text.data(), count);
    target[count] = 0;
}

// Compares whole lines, so serial "GEN" does not match a device whose serial is "GEN2". A file
// that cannot be opened, such as that of a device just removed, counts as having no such line.
bool hasLine(const std::string &file, const std::string &line) {
    std::ifstream in(file);
    std::string read;
    while (std::getline(in, read)) {
        if (read == line)
            return true;
    }
    return false;
}

} // namespace

// Goes through the hidraw entries in sysfs and stops at the first match, so with two devices of
// the same serial the directory order decides.
std::string findHidrawNode(const std::string &serial) {
    DIR *dir = opendir(HidrawClass);
    if (!dir)
        return {};
    std::string found;
    while (const dirent *entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.rfind("hidraw", 0) != 0)
            continue;
        if (hasLine(std::string(HidrawClass) + "/" + name + "/device/uevent",
                    "HID_UNIQ=" + serial)) {
            found = "/dev/" + name;
            break;
        }
    }
    closedir(dir);
    return found;
}

std::string bytesText(const std::vector<std::uint8_t> &bytes) {
    std::string text;
    for (const std::uint8_t byte : bytes) {
        // Two hex digits and the terminating zero fit; the separator is added only between bytes.
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X", byte);
        if (!text.empty())
            text += ' ';
        text += hex;
    }
    return text;
}

// A failed open leaves an object without a thread: plug() then fails with the text kept in
// openError_.
UhidDevice::UhidDevice(UhidIdentity identity, OutputHandler onOutput)
    : identity_(std::move(identity)), onOutput_(std::move(onOutput)) {
    fd_ = open(UhidNode, O_RDWR | O_CLOEXEC);
    if (fd_ < 0) {
        openError_ = std::string("cannot open ") + UhidNode + ": " + std::strerror(errno);
        return;
    }
    // Must come before the thread starts, because serve() copies both descriptors into its poll
    // set once.
    stopFd_ = eventfd(0, EFD_CLOEXEC);
    thread_ = std::thread([this] { serve(); });
}

// The order matters: the removal needs the open descriptor, and the thread must be joined before
// the descriptors it polls are closed.
UhidDevice::~UhidDevice() {
    if (plugged_)
        unplug();
    if (thread_.joinable()) {
        // An eventfd takes 8-byte integers; a nonzero count makes it readable, which ends the
        // endless poll in serve().
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(stopFd_, &one, sizeof one);
        thread_.join();
    }
    if (stopFd_ >= 0)
        close(stopFd_);
    if (fd_ >= 0)
        close(fd_);
}

bool UhidDevice::writeEvent(const void *event, std::size_t size) {
    return fd_ >= 0 && write(fd_, event, size) == static_cast<ssize_t>(size);
}

bool UhidDevice::plug(std::chrono::milliseconds timeout, std::string *error) {
    const auto fail = [&](std::string why) {
        if (error)
            *error = identity_.name + ": " + why;
        return false;
    };
    if (fd_ < 0)
        return fail(openError_);
    // The copy into rd_data below has no bound of its own, so this check keeps it inside the
    // array.
    if (identity_.descriptor.size() > HID_MAX_DESCRIPTOR_SIZE)
        return fail("report descriptor too long");

    uhid_event event{};
    event.type = UHID_CREATE2;
    uhid_create2_req &create = event.u.create2;
    copyText(create.name, sizeof create.name, identity_.name);
    copyText(create.phys, sizeof create.phys, "dds-kernel-test");
    copyText(create.uniq, sizeof create.uniq, identity_.serial);
    create.rd_size = static_cast<std::uint16_t>(identity_.descriptor.size());
    create.bus = identity_.bus;
    create.vendor = identity_.vendor;
    create.product = identity_.product;
    create.version = identity_.version;
    std::copy(identity_.descriptor.begin(), identity_.descriptor.end(), create.rd_data);
    if (!writeEvent(&event, sizeof event))
        return fail(std::string("UHID_CREATE2 failed: ") + std::strerror(errno));
    // Set before the wait, so a device whose node never appears is still removed by the
    // destructor.
    plugged_ = true;

    // The kernel adds the HID device on a work queue; the node follows a little later.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const std::string node = findHidrawNode(identity_.serial);
        // The sysfs entry can exist before the node in /dev does, so both are required.
        if (!node.empty() && access(node.c_str(), F_OK) == 0) {
            std::lock_guard lock(mutex_);
            hidrawPath_ = node;
            return true;
        }
        // Checked after the lookup, so even a zero timeout gets one try.
        if (std::chrono::steady_clock::now() > deadline)
            return fail("no hidraw node appeared");
        std::this_thread::sleep_for(NodePollInterval);
    }
}

// The descriptor, the thread and the logged outputs stay, so plug() can follow and the log runs on
// across a replug. The path is cleared even when the write fails.
bool UhidDevice::unplug() {
    uhid_event event{};
    event.type = UHID_DESTROY;
    const bool done = writeEvent(&event, sizeof event);
    plugged_ = false;
    std::lock_guard lock(mutex_);
    hidrawPath_.clear();
    return done;
}

bool UhidDevice::sendInput(const std::uint8_t *data, std::size_t size) {
    uhid_event event{};
    event.type = UHID_INPUT2;
    if (size > sizeof event.u.input2.data)
        return false;
    event.u.input2.size = static_cast<std::uint16_t>(size);
    std::memcpy(event.u.input2.data, data, size);
    return writeEvent(&event, sizeof event);
}

std::string UhidDevice::hidrawPath() const {
    std::lock_guard lock(mutex_);
    return hidrawPath_;
}

// Returns a copy, so the caller can walk it while the thread appends. Entries are only ever added,
// so an earlier size marks where later reports begin.
std::vector<UhidOutput> UhidDevice::outputs() const {
    std::lock_guard lock(mutex_);
    return outputs_;
}

void UhidDevice::serve() {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
    uhid_event event;
    for (;;) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Looked at before the device, so events still queued at shutdown are not handled.
        if (fds[1].revents)
            return;
        if (!(fds[0].revents & POLLIN))
            continue;
        const ssize_t got = read(fd_, &event, sizeof event);
        // The signed cast lets a failed read, -1, count as too short; compared as unsigned it
        // would pass as a huge size.
        if (got < static_cast<ssize_t>(sizeof event.type))
            continue;
        handleEvent(&event);
    }
}

void UhidDevice::handleEvent(const void *raw) {
    const auto &event = *static_cast<const uhid_event *>(raw);
    switch (event.type) {
    case UHID_OPEN:
        ++opens_;
        break;
    case UHID_CLOSE:
        ++closes_;
        break;
    case UHID_OUTPUT: {
        UhidOutput output;
        output.at = std::chrono::steady_clock::now();
        // Bounds the copy by the size of the event's data array, whatever size the event states.
        const std::size_t size = std::min<std::size_t>(event.u.output.size, UHID_DATA_MAX);
        output.bytes.assign(event.u.output.data, event.u.output.data + size);
        output.reportType = event.u.output.rtype;
        {
            // The lock ends with this block, before the handler runs: a handler calling outputs()
            // or hidrawPath() would otherwise deadlock on the non-recursive mutex.
            std::lock_guard lock(mutex_);
            outputs_.push_back(output);
        }
        if (onOutput_)
            onOutput_(output);
        break;
    }
    case UHID_GET_REPORT: {
        // The device has no feature reports: refuse, so the kernel does not wait for us.
        uhid_event reply{};
        reply.type = UHID_GET_REPORT_REPLY;
        // The kernel pairs a reply with its waiting request by this id, so it has to be echoed.
        reply.u.get_report_reply.id = event.u.get_report.id;
        reply.u.get_report_reply.err = EIO;
        writeEvent(&reply, sizeof reply);
        break;
    }
    // Refused like the request above, and not logged: outputs() holds only what came as
    // UHID_OUTPUT.
    case UHID_SET_REPORT: {
        uhid_event reply{};
        reply.type = UHID_SET_REPORT_REPLY;
        reply.u.set_report_reply.id = event.u.set_report.id;
        reply.u.set_report_reply.err = EIO;
        writeEvent(&reply, sizeof reply);
        break;
    }
    default:
        break;
    }
}

} // namespace dds::kernel_test
