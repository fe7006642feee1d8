// SPDX-License-Identifier: MIT
#include "fake_hidapi.h"

#include <hidapi.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// What hidraw keeps per open file before it drops new reports: a ring of 64 slots with one
// always free (measured on the kernel, tests/kernel).
constexpr std::size_t HandleQueueCapacity = 63;

// Declared ahead because Handle and Attached refer to each other.
struct Attached;

// State of one open. The shared pointer keeps the device's record alive after an unplug has taken
// it off the bus, so late calls, hid_close and openHandles can still read it.
struct Handle {
    std::shared_ptr<Attached> device;
    std::deque<fake_hidapi::Payload> input;
    // Calls now running on this handle, changed only under the bus mutex. More than one at a time
    // is misuse.
    int busy = 0;
    std::wstring error;
};

// One plugging-in of a device. Once cleared, plugged is never set again: plugging in the same path
// creates a new record, so handles from before the unplug keep failing.
struct Attached {
    fake_hidapi::Device info;
    bool plugged = true;
    // Not owned: hid_open_path adds a handle and hid_close removes it before deleting it.
    std::vector<Handle *> handles;
};

// Everything the fake knows, guarded by the one mutex, including the fields of each handle.
// Readers, writers and waitForWritesInProgress all wait on the same condition variable for
// different things, hence notify_all everywhere.
struct Bus {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::shared_ptr<Attached>> devices; // plugged in, in list order
    std::vector<Handle *> open;                     // every handle not yet closed
    // Keyed by path rather than by device, so the record outlives an unplug and goes on if the
    // path is plugged in again.
    std::map<std::string, std::vector<std::vector<std::uint8_t>>> writes;
    std::map<std::string, std::size_t> reportsRead;
    bool writesHeld = false;
    std::chrono::milliseconds writeDelay{0};
    int writesInProgress = 0;
    int initCalls = 0;
    std::vector<std::string> misuse;
    std::wstring globalError;
};

Bus &bus() {
    static Bus instance;
    return instance;
}

// The caller must hold the bus mutex. Gives the first device with this path, or null if none is
// plugged in.
std::shared_ptr<Attached> find(Bus &b, const std::string &path) {
    const auto it = std::find_if(b.devices.begin(), b.devices.end(),
                                 [&](const auto &d) { return d->info.path == path; });
    return it == b.devices.end() ? nullptr : *it;
}

// Allocated with malloc by wcsdup, to match the std::free in hid_free_enumeration. An unset text
// stays a null pointer, distinct from an empty string.
wchar_t *copy(const std::optional<std::wstring> &text) {
    return text ? wcsdup(text->c_str()) : nullptr;
}

std::wstring widen(const char *text) {
    std::wstring result;
    for (const char *c = text; *c; ++c)
        result.push_back(static_cast<wchar_t>(*c));
    return result;
}

// Marks a handle busy for one call and records a second thread using it at the same time.
class Use {
public:
    // Needs the bus mutex held. A second thread can get this far during another call because the
    // waits in hid_write and hid_read_timeout release that mutex.
    Use(Bus &b, Handle *handle, const char *call) : handle_(handle) {
        if (handle_->busy > 0)
            b.misuse.push_back(std::string(call) + ": handle already in use by another thread");
        ++handle_->busy;
    }
    // Callers declare the Use after their lock, so it is destroyed first and the count drops while
    // the mutex is still held.
    ~Use() { --handle_->busy; }

private:
    Handle *handle_;
};

} // namespace

// hidapi.h only declares this struct, behind the name hid_device; whoever implements the library
// defines its contents.
struct hid_device_ {
    Handle handle;
};

namespace fake_hidapi {

// Devices are marked unplugged before the list is cleared, so calls blocked on handles still open
// wake and return -1. Those handles stay counted as open until closed, and initCalls runs on
// across resets.
void reset() {
    Bus &b = bus();
    std::lock_guard lock(b.mutex);
    for (const auto &device : b.devices)
        device->plugged = false;
    b.devices.clear();
    b.writes.clear();
    b.reportsRead.clear();
    b.writesHeld = false;
    b.writeDelay = std::chrono::milliseconds(0);
    b.misuse.clear();
    b.changed.notify_all();
}

// No wake-up is needed, as no wait depends on a device appearing.
void plug(const Device &device) {
    Bus &b = bus();
    std::lock_guard lock(b.mutex);
    auto attached = std::make_shared<Attached>();
    attached->info = device;
    b.devices.push_back(attached);
}

void unplug(const std::string &path) {
    Bus &b = bus();
    std::lock_guard lock(b.mutex);
    if (const auto device = find(b, path)) {
        device->plugged = false;
        std::erase(b.devices, device);
    }
    b.changed.notify_all();
}

void sendInput(const std::string &path, const Payload &payload) {
    Bus &b = bus();
    std::lock_guard lock(b.mutex);
    if (const auto device = find(b, path)) {
        for (Handle *handle : device->handles) {
            // A full queue drops the new report and keeps the old ones: of 70 reports sent with no
            // read between, the first 63 stay and the last 7 are lost.
            if (handle->input.size() < HandleQueueCapacity)
                handle->input.push_back(payload);
        }
    }
    b.changed.notify_all();
}

std::size_t reportsRead(const std::string &path) {
    Bus &b = bus();
    std::lock_guard lock(b.mutex);
    return b.reportsRead[path];
}

std::vector<std::vector<std::uint8_t>> writes(const std::string &path) {
    Bus &b = bus();
    std::lock_guard lock(b.mutex);
    return b.writes[path];
}

void holdWrites(bool held) {
    Bus &b = bus();
    std::lock_guard lock(b.mutex);
    b.writesHeld = held;
    b.changed.notify_all();
}

void setWriteDelay(std::chrono::milliseconds delay) {
    Bus &b = bus();
    std::lock_guard lock(b.mutex);
    // Read by each write once it is past the hold, so a wait already running keeps its old length.
    b.writeDelay = delay;
}

bool waitForWritesInProgress(int count, std::chrono::milliseconds timeout) {
    Bus &b = bus();
    std::unique_lock lock(b.mutex);
    // Held writes count too, since hid_write raises the number before it waits. False means the
    // timeout passed first.
    return b.changed.wait_for(lock, timeout, [&] { return b.writesInProgress >= count; });
}

int openHandles(const std::string &path) {
    Bus &b = bus();
    std::lock_guard lock(b.mutex);
    // Counts from the list of open handles, because an unplugged device is no longer among the
    // bus's devices.
    return static_cast<int>(std::count_if(b.open.begin(), b.open.end(), [&](const Handle *h) {
        return h->device->info.path == path;
    }));
}

int initCalls() {
    Bus &b = bus();
    std::lock_guard lock(b.mutex);
    return b.initCalls;
}

std::vector<std::string> misuse() {
    Bus &b = bus();
    std::lock_guard lock(b.mutex);
    return b.misuse;
}

} // namespace fake_hidapi

int hid_init(void) {
    Bus &b = bus();
    std::lock_guard lock(b.mutex);
    ++b.initCalls;
    return 0;
}

int hid_exit(void) {
    return 0;
}

hid_device_info *hid_enumerate(unsigned short vendor_id, unsigned short product_id) {
    Bus &b = bus();
    std::lock_guard lock(b.mutex);
    hid_device_info *head = nullptr;
    // Points at the link to fill next, so entries are appended in bus order without a special case
    // for the first.
    hid_device_info **tail = &head;
    for (const auto &device : b.devices) {
        const fake_hidapi::Device &described = device->info;
        // Zero for either identifier matches any device, as in hidapi.
        if ((vendor_id && vendor_id != described.vendorId) ||
            (product_id && product_id != described.productId))
            continue;
        for (int i = 0; i < described.collections; ++i) {
            // Zeroed memory leaves next null, which ends the list at the last entry.
            auto *entry = static_cast<hid_device_info *>(std::calloc(1, sizeof(hid_device_info)));
            entry->path = strdup(described.path.c_str());
            entry->vendor_id = described.vendorId;
            entry->product_id = described.productId;
            entry->release_number = described.release;
            entry->serial_number = copy(described.serial);
            entry->manufacturer_string = copy(described.manufacturer);
            entry->product_string = copy(described.product);
            entry->interface_number = -1;
            *tail = entry;
            tail = &entry->next;
        }
    }
    return head;
}

void hid_free_enumeration(hid_device_info *devs) {
    while (devs) {
        // Taken before the entry is freed, as it cannot be read afterwards.
        hid_device_info *next = devs->next;
        std::free(devs->path);
        std::free(devs->serial_number);
        std::free(devs->manufacturer_string);
        std::free(devs->product_string);
        std::free(devs);
        devs = next;
    }
}

hid_device *hid_open_path(const char *path) {
    Bus &b = bus();
    std::lock_guard lock(b.mutex);
    if (!path) {
        b.misuse.push_back("hid_open_path: null path");
        errno = EINVAL;
        return nullptr;
    }
    const auto device = find(b, path);
    // The first cause that applies wins: not plugged in, then the device's own errno, then the
    // handle limit. With maxHandles 1 and one handle open, 1 >= 1 gives EBUSY; with 0 every open
    // fails.
    int failure = 0;
    if (!device)
        failure = ENOENT;
    else if (device->info.openErrno != 0)
        failure = device->info.openErrno;
    else if (device->info.maxHandles >= 0 &&
             static_cast<int>(device->handles.size()) >= device->info.maxHandles)
        failure = EBUSY;
    if (failure != 0) {
        b.globalError = widen(std::strerror(failure));
        // Set last, so nothing done while building the message can overwrite it.
        errno = failure;
        return nullptr;
    }
    b.globalError.clear();
    auto *opened = new hid_device;
    opened->handle.device = device;
    device->handles.push_back(&opened->handle);
    b.open.push_back(&opened->handle);
    return opened;
}

int hid_write(hid_device *dev, const unsigned char *data, size_t length) {
    Bus &b = bus();
    std::unique_lock lock(b.mutex);
    Use use(b, &dev->handle, "hid_write");
    const auto &device = dev->handle.device;
    if (!data || length == 0) {
        b.misuse.push_back("hid_write: empty report");
        return -1;
    }
    // Announced before any waiting, so a test can tell that a write has begun while it is still
    // held.
    ++b.writesInProgress;
    b.changed.notify_all();
    // Releases the mutex while it waits, so reads, unplugging and the tests' own calls go on
    // meanwhile.
    b.changed.wait(lock, [&] { return !b.writesHeld || !device->plugged; });
    if (b.writeDelay.count() > 0)
        b.changed.wait_for(lock, b.writeDelay, [&] { return !device->plugged; });
    --b.writesInProgress;
    // An unplug during either wait makes the write fail, and nothing is recorded for it.
    if (!device->plugged) {
        dev->handle.error = L"No such device";
        return -1;
    }
    // Recorded only once the waits are over, so a write still held does not show up in writes().
    b.writes[device->info.path].emplace_back(data, data + length);
    dev->handle.error.clear();
    return static_cast<int>(length);
}

int hid_read_timeout(hid_device *dev, unsigned char *data, size_t length, int milliseconds) {
    Bus &b = bus();
    std::unique_lock lock(b.mutex);
    Use use(b, &dev->handle, "hid_read_timeout");
    Handle &handle = dev->handle;
    const auto ready = [&] { return !handle.input.empty() || !handle.device->plugged; };
    // A negative timeout waits until a report or an unplug comes; zero only looks at what is
    // already queued.
    if (milliseconds < 0)
        b.changed.wait(lock, ready);
    else
        b.changed.wait_for(lock, std::chrono::milliseconds(milliseconds), ready);
    // Checked before the queue, so reports still waiting when the device is unplugged are never
    // returned.
    if (!handle.device->plugged) {
        handle.error = L"hid_read_timeout: unexpected poll error (device disconnected)";
        return -1;
    }
    if (handle.input.empty())
        return 0;
    if (!data) {
        b.misuse.push_back("hid_read_timeout: null buffer");
        return -1;
    }
    const fake_hidapi::Payload payload = handle.input.front();
    handle.input.pop_front();
    ++b.reportsRead[handle.device->info.path];
    // A 9-byte buffer gets the 8 payload bytes and a result of 8. A shorter one gets only the
    // start, and the rest is lost because the report has already left the queue.
    const std::size_t count = std::min(length, payload.size());
    std::copy_n(payload.begin(), count, data);
    return static_cast<int>(count);
}

void hid_close(hid_device *dev) {
    if (!dev)
        return;
    Bus &b = bus();
    {
        std::lock_guard lock(b.mutex);
        if (dev->handle.busy > 0)
            b.misuse.push_back("hid_close: handle still in use");
        // Taken out of both lists before the delete, or sendInput and openHandles would follow a
        // dangling pointer.
        std::erase(dev->handle.device->handles, &dev->handle);
        std::erase(b.open, &dev->handle);
    }
    delete dev;
}

const wchar_t *hid_error(hid_device *dev) {
    Bus &b = bus();
    std::lock_guard lock(b.mutex);
    // The result points into the stored text, so it holds only until that text changes or the
    // handle is closed. A null device asks for the outcome of the last open.
    const std::wstring &text = dev ? dev->handle.error : b.globalError;
    return text.empty() ? L"Success" : text.c_str();
}
