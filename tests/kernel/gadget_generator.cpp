// SPDX-License-Identifier: MIT
#include "gadget_generator.h"

#include "uhid_device.h"
#include "virtual_generator.h"

#include "protocol/report.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <endian.h>
#include <fcntl.h>
#include <fstream>
#include <linux/usb/ch9.h>
#include <linux/usb/functionfs.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dds::kernel_test {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char *GadgetRoot = "/sys/kernel/config/usb_gadget/";
constexpr auto ConfigureTimeout = std::chrono::seconds(10);
constexpr int WatchIntervalMs = 100;
// The host polls the interrupt endpoint every millisecond while somebody has the node open;
// an answer not taken within this was asked for by a program that has closed the node since,
// and is dropped rather than handed to the next one.
constexpr auto InputLifetime = std::chrono::seconds(1);

constexpr std::uint8_t HidClass = 0x03;
constexpr std::uint8_t HidDescriptorType = 0x21;
constexpr std::uint8_t ReportDescriptorType = 0x22;
constexpr std::uint8_t GetReport = 0x01;
constexpr std::uint8_t GetIdle = 0x02;
constexpr std::uint8_t GetProtocol = 0x03;
constexpr std::uint8_t SetReport = 0x09;
constexpr std::uint8_t SetIdle = 0x0A;
constexpr std::uint8_t SetProtocol = 0x0B;
constexpr std::uint8_t ClassInterfaceOut = USB_DIR_OUT | USB_TYPE_CLASS | USB_RECIP_INTERFACE;
constexpr std::uint8_t ClassInterfaceIn = USB_DIR_IN | USB_TYPE_CLASS | USB_RECIP_INTERFACE;
constexpr std::uint8_t StandardInterfaceIn = USB_DIR_IN | USB_TYPE_STANDARD | USB_RECIP_INTERFACE;
// The first byte of a report in memory stays off the bus, so it is skipped when sending and left
// zero when receiving.
constexpr std::size_t PayloadSize = protocol::ReportSize - 1;

// Laid out as it goes on the wire. Packing keeps wReportLength at offset 7 and the size at 9; with
// natural alignment they would be 8 and 10.
struct __attribute__((packed)) HidDescriptor {
    std::uint8_t bLength;
    std::uint8_t bDescriptorType;
    std::uint16_t bcdHID;
    std::uint8_t bCountryCode;
    std::uint8_t bNumDescriptors;
    std::uint8_t bReportType;
    std::uint16_t wReportLength;
};

struct __attribute__((packed)) SpeedDescriptors {
    usb_interface_descriptor interface;
    HidDescriptor hid;
    usb_endpoint_descriptor_no_audio input;
};

// FunctionFS reads this as one block: the counts, then the descriptors, full speed before high
// speed in both. The whole is 12 + 4 + 4 + 25 + 25 = 70 bytes, and the length in the header must
// say so.
struct __attribute__((packed)) FunctionDescriptors {
    usb_functionfs_descs_head_v2 header;
    std::uint32_t fullSpeedCount;
    std::uint32_t highSpeedCount;
    SpeedDescriptors fullSpeed;
    SpeedDescriptors highSpeed;
};

struct __attribute__((packed)) FunctionStrings {
    usb_functionfs_strings_head header;
};

// Serves both the block written to FunctionFS and the GET_DESCRIPTOR answer in handleSetup, so
// that the host gets the same report length from either. Fields wider than a byte are
// little-endian on the bus.
HidDescriptor hidDescriptor() {
    return {sizeof(HidDescriptor),
            HidDescriptorType,
            htole16(0x0111),
            0,
            1,
            ReportDescriptorType,
            htole16(static_cast<std::uint16_t>(generatorReportDescriptor().size()))};
}

// interval: in frames at full speed, as 2^(interval-1) microframes at high speed.
SpeedDescriptors speedDescriptors(std::uint8_t interval) {
    SpeedDescriptors d{};
    d.interface = {USB_DT_INTERFACE_SIZE, USB_DT_INTERFACE, 0, 0, 1, HidClass, 0, 0, 0};
    d.hid = hidDescriptor();
    d.input = {USB_DT_ENDPOINT_SIZE,  USB_DT_ENDPOINT,      1 | USB_DIR_IN,
               USB_ENDPOINT_XFER_INT, htole16(PayloadSize), interval};
    return d;
}

// Opens without O_CREAT, since configfs makes the attribute files itself when their directory is
// made. The value goes in a single write, and a short one counts as failure. Unlike makeDir and
// linkFunction, this accepts a null error.
bool writeText(const std::string &file, const std::string &text, std::string *error) {
    const int fd = open(file.c_str(), O_WRONLY | O_CLOEXEC);
    const bool done =
        fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // Kept before close, which may change errno.
    const int saved = errno;
    if (fd >= 0)
        close(fd);
    if (!done && error)
        *error = "writing '" + text + "' to " + file + ": " + std::strerror(saved);
    return done;
}

bool makeDir(const std::string &dir, std::string *error) {
    if (mkdir(dir.c_str(), 0755) == 0 || errno == EEXIST)
        return true;
    *error = "mkdir " + dir + ": " + std::strerror(errno);
    return false;
}

bool linkFunction(const std::string &function, const std::string &link, std::string *error) {
    if (symlink(function.c_str(), link.c_str()) == 0 || errno == EEXIST)
        return true;
    *error = "linking " + link + ": " + std::strerror(errno);
    return false;
}

// Keeps the name fit for use in paths: AB-1 becomes dds_AB_1. The cast matters because isalnum is
// undefined for negative values other than EOF.
std::string gadgetName(const std::string &serial) {
    std::string name = "dds_";
    for (const char c : serial)
        name.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
    return name;
}

// Must be a real handler: with SIG_IGN the signal would be discarded and the blocked write would
// go on.
void ignoreSignal(int) {}

// SIGUSR1 ends a blocking endpoint write without ending the program.
void installWakeSignal() {
    // The flags stay zero, so without SA_RESTART the interrupted write returns with EINTR instead
    // of starting over.
    struct sigaction action {};
    action.sa_handler = ignoreSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR1, &action, nullptr);
}

Clock::rep ticks(Clock::time_point at) {
    return at.time_since_epoch().count();
}

} // namespace

GadgetGenerator::GadgetGenerator(std::string serial)
    : serial_(std::move(serial)), gadgetDir_(GadgetRoot + gadgetName(serial_)),
      mountDir_("/run/ffs-" + gadgetName(serial_)),
      model_(std::wstring(serial_.begin(), serial_.end()), Release),
      printReports_(std::getenv("DDS_VIRTUAL_GENERATOR_LOG") != nullptr) {}

GadgetGenerator::~GadgetGenerator() {
    tearDown();
}

// The order matters. The descriptors must be accepted before the gadget is bound, and the control
// thread must be running before plug, which waits for the enable event that this thread reads.
// After a failure part of the setup remains, for tearDown to remove.
bool GadgetGenerator::start(std::string *error) {
    installWakeSignal();
    if (!setUpConfigfs(error) || !openFunction(error))
        return false;
    // Written once at the end and not read back, so it stays readable and wakes every poll on it
    // from then on.
    stopFd_ = eventfd(0, EFD_CLOEXEC);
    control_ = std::thread([this] { serveControl(); });
    interrupt_ = std::thread([this] { serveInterrupt(); });
    return plug(error);
}

bool GadgetGenerator::setUpConfigfs(std::string *error) {
    if (access(GadgetRoot, F_OK) != 0) {
        *error = std::string(GadgetRoot) + " is missing (configfs mounted? libcomposite loaded?)";
        return false;
    }
    char text[8];
    const auto hex = [&](std::uint16_t value) {
        std::snprintf(text, sizeof text, "0x%04x", value);
        return std::string(text);
    };
    const std::string english = gadgetDir_ + "/strings/0x409";
    const std::string config = gadgetDir_ + "/configs/c.1";
    // The part after ffs. names the FunctionFS instance, and openFunction mounts it by that same
    // name.
    const std::string function = gadgetDir_ + "/functions/ffs." + gadgetName(serial_);
    // Each directory comes before the files in it, as configfs fills it in on mkdir, and the
    // function before the link to it. The chain stops at the first failure, leaving its message in
    // error.
    return makeDir(gadgetDir_, error) &&
           writeText(gadgetDir_ + "/idVendor", hex(protocol::GeneratorVendorId), error) &&
           writeText(gadgetDir_ + "/idProduct", hex(protocol::GeneratorProductId), error) &&
           writeText(gadgetDir_ + "/bcdDevice", hex(Release), error) &&
           writeText(gadgetDir_ + "/bcdUSB", "0x0200", error) && makeDir(english, error) &&
           writeText(english + "/manufacturer", Manufacturer, error) &&
           writeText(english + "/product", Product, error) &&
           writeText(english + "/serialnumber", serial_, error) && makeDir(config, error) &&
           writeText(config + "/MaxPower", "100", error) && makeDir(function, error) &&
           linkFunction(function, config + "/ffs." + gadgetName(serial_), error);
}

bool GadgetGenerator::openFunction(std::string *error) {
    if (!makeDir(mountDir_, error))
        return false;
    if (mount(gadgetName(serial_).c_str(), mountDir_.c_str(), "functionfs", 0, nullptr) != 0) {
        *error = "mounting functionfs: " + std::string(std::strerror(errno));
        return false;
    }
    // Set at once, so that tearDown unmounts even if a later step fails.
    mounted_ = true;
    ep0_ = open((mountDir_ + "/ep0").c_str(), O_RDWR | O_CLOEXEC);
    if (ep0_ < 0) {
        *error = "opening ep0: " + std::string(std::strerror(errno));
        return false;
    }
    FunctionDescriptors descriptors{};
    descriptors.header = {htole32(FUNCTIONFS_DESCRIPTORS_MAGIC_V2), htole32(sizeof descriptors),
                          htole32(FUNCTIONFS_HAS_FS_DESC | FUNCTIONFS_HAS_HS_DESC)};
    descriptors.fullSpeedCount = htole32(3);
    descriptors.highSpeedCount = htole32(3);
    descriptors.fullSpeed = speedDescriptors(1);
    // 2^(4-1) = 8 microframes of 125 us are 1 ms, the same period as the one frame at full speed.
    descriptors.highSpeed = speedDescriptors(4);
    FunctionStrings strings{};
    strings.header = {htole32(FUNCTIONFS_STRINGS_MAGIC), htole32(sizeof strings), 0, 0};
    // The descriptors go first and the strings second; FunctionFS makes the endpoint files only
    // once it has both, so ep1 cannot be opened earlier.
    if (write(ep0_, &descriptors, sizeof descriptors) != sizeof descriptors ||
        write(ep0_, &strings, sizeof strings) != sizeof strings) {
        *error = "FunctionFS refused the descriptors: " + std::string(std::strerror(errno));
        return false;
    }
    ep1_ = open((mountDir_ + "/ep1").c_str(), O_RDWR | O_CLOEXEC);
    if (ep1_ < 0) {
        *error = "opening ep1: " + std::string(std::strerror(errno));
        return false;
    }
    return true;
}

// A controller's name binds the gadget and a blank line unbinds it. The newline keeps the write
// from being empty, in which case nothing would reach the kernel's attribute.
bool GadgetGenerator::writeUdc(const std::string &name, std::string *error) {
    return writeText(gadgetDir_ + "/UDC", name + "\n", error);
}

bool GadgetGenerator::waitConfigured(bool configured, std::string *error) {
    std::unique_lock lock(mutex_);
    if (changed_.wait_for(lock, ConfigureTimeout, [&] { return enabled_ == configured; }))
        return true;
    *error = configured ? "the host did not configure the gadget" : "the gadget stayed enabled";
    return false;
}

bool GadgetGenerator::plug(std::string *error) {
    return writeUdc(Controller, error) && waitConfigured(true, error);
}

bool GadgetGenerator::unplug(std::string *error) {
    return writeUdc("", error) && waitConfigured(false, error);
}

// Sets a deadline counted from now, replacing any earlier one. takeReport reads it afresh on each
// pass, so a report already being held is affected too.
void GadgetGenerator::stallFor(std::chrono::milliseconds duration) {
    stallUntil_ = ticks(Clock::now() + duration);
}

// Only arms the stall, in milliseconds; takeReport starts it when a status request arrives and
// disarms it, so it acts once. A duration of zero disarms it.
void GadgetGenerator::stallAfterNextStatusRequest(std::chrono::milliseconds duration) {
    stallAfterStatus_ = duration.count();
}

std::vector<GadgetReport> GadgetGenerator::reports() const {
    std::lock_guard lock(mutex_);
    return reports_;
}

// Undoes start from whatever point it reached, so each step checks what exists or ignores failure.
// The gadget is unbound first, the threads are ended before their descriptors close, and the
// descriptors close before the unmount, which would fail while files are open.
void GadgetGenerator::tearDown() {
    if (ep0_ >= 0) {
        std::string ignored;
        writeUdc("", &ignored);
    }
    stopping_ = true;
    {
        // Taking the mutex closes a gap: serveInterrupt may have found stopping_ false but not yet
        // begun to wait, and a notify then would be missed.
        std::lock_guard lock(mutex_);
        changed_.notify_all();
    }
    if (stopFd_ >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(stopFd_, &one, sizeof one);
    }
    if (interrupt_.joinable()) {
        // A signal that lands just before the write blocks is lost, so it is sent again every 10
        // ms until inputSince_ is back to 0.
        while (inputSince_ != 0) {
            pthread_kill(interrupt_.native_handle(), SIGUSR1);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        interrupt_.join();
    }
    if (control_.joinable())
        control_.join();
    for (int *fd : {&ep1_, &ep0_, &stopFd_}) {
        if (*fd >= 0)
            close(*fd);
        *fd = -1;
    }
    if (mounted_)
        umount(mountDir_.c_str());
    mounted_ = false;
    rmdir(mountDir_.c_str());
    const std::string name = gadgetName(serial_);
    unlink((gadgetDir_ + "/configs/c.1/ffs." + name).c_str());
    // configfs removes a directory only when nothing uses it: the link goes first, then the
    // configuration and the function, and the gadget's own directory last.
    for (const std::string &dir : {std::string("/configs/c.1"), "/functions/ffs." + name,
                                   std::string("/strings/0x409"), std::string()})
        rmdir((gadgetDir_ + dir).c_str());
}

// ep0: the gadget's events, and the class requests of its interface. A SET_REPORT is
// completed by reading its data, so the host's transfer waits for as long as the report is
// not taken.
void GadgetGenerator::serveControl() {
    while (!stopping_) {
        pollfd fds[2] = {{ep0_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
        const int ready = poll(fds, 2, WatchIntervalMs);
        const Clock::rep since = inputSince_;
        // Ends a write the host has not collected. With a pass about every 100 ms, an answer is
        // dropped some 1.0 to 1.1 s after its write began; while takeReport holds a report on this
        // thread, the check waits too.
        if (since != 0 && Clock::now().time_since_epoch() - Clock::duration(since) > InputLifetime)
            pthread_kill(interrupt_.native_handle(), SIGUSR1);
        if (ready <= 0 || (fds[1].revents & POLLIN) || !(fds[0].revents & POLLIN))
            continue;
        usb_functionfs_event events[4];
        const ssize_t got = read(ep0_, events, sizeof events);
        if (got < 0)
            continue;
        for (std::size_t i = 0; i < static_cast<std::size_t>(got) / sizeof events[0]; ++i) {
            switch (events[i].type) {
            case FUNCTIONFS_ENABLE: {
                std::lock_guard lock(mutex_);
                enabled_ = true;
                changed_.notify_all();
                break;
            }
            case FUNCTIONFS_DISABLE:
            case FUNCTIONFS_UNBIND: {
                std::lock_guard lock(mutex_);
                enabled_ = false;
                // Answers meant for the ended connection must not reach the next one.
                inputs_.clear();
                changed_.notify_all();
                break;
            }
            case FUNCTIONFS_SETUP:
                handleSetup(reinterpret_cast<const std::uint8_t *>(&events[i].u.setup));
                break;
            default:
                break;
            }
        }
    }
}

// Each request ends in one transfer on ep0: an answer, a read of its data, an acknowledgement or a
// stall. Without one the host would wait until its timeout.
void GadgetGenerator::handleSetup(const std::uint8_t *raw) {
    usb_ctrlrequest request;
    std::memcpy(&request, raw, sizeof request);
    const std::uint16_t value = le16toh(request.wValue);
    const std::uint16_t length = le16toh(request.wLength);
    const bool in = request.bRequestType & USB_DIR_IN;
    const auto answer = [&](const void *data, std::size_t size) {
        [[maybe_unused]] const ssize_t written =
            write(ep0_, data, std::min<std::size_t>(size, length));
    };

    if (request.bRequestType == StandardInterfaceIn && request.bRequest == USB_REQ_GET_DESCRIPTOR) {
        if (value >> 8 == ReportDescriptorType) {
            const auto &descriptor = generatorReportDescriptor();
            return answer(descriptor.data(), descriptor.size());
        }
        if (value >> 8 == HidDescriptorType) {
            const HidDescriptor hid = hidDescriptor();
            return answer(&hid, sizeof hid);
        }
    } else if (request.bRequestType == ClassInterfaceOut) {
        if (request.bRequest == SetReport)
            return takeReport(request);
        if (request.bRequest == SetIdle || request.bRequest == SetProtocol) {
            // A zero-length read acknowledges an OUT request that carries no data.
            [[maybe_unused]] const ssize_t acked = read(ep0_, nullptr, 0);
            return;
        }
    } else if (request.bRequestType == ClassInterfaceIn) {
        if (request.bRequest == GetReport) {
            const protocol::StatusReport status = model_.statusReport();
            return answer(status.data() + 1, PayloadSize);
        }
        if (request.bRequest == GetIdle) {
            const std::uint8_t idle = 0;
            return answer(&idle, 1);
        }
        if (request.bRequest == GetProtocol) {
            const std::uint8_t reportProtocol = 1;
            return answer(&reportProtocol, 1);
        }
    }
    // Anything else is refused with a stall: FunctionFS stalls ep0 on a transfer in the
    // direction the request did not ask for.
    [[maybe_unused]] ssize_t stalled = 0;
    if (in)
        stalled = read(ep0_, nullptr, 0);
    else
        stalled = write(ep0_, nullptr, 0);
}

void GadgetGenerator::takeReport(const usb_ctrlrequest &request) {
    for (;;) {
        const auto left = Clock::duration(stallUntil_.load()) - Clock::now().time_since_epoch();
        if (left <= Clock::duration::zero() || stopping_)
            break;
        pollfd stop{stopFd_, POLLIN, 0};
        // Rounded up, since a rest of 0.4 ms cut to 0 would make the loop spin.
        poll(&stop, 1,
             static_cast<int>(std::min<std::int64_t>(
                 WatchIntervalMs, std::chrono::ceil<std::chrono::milliseconds>(left).count())));
    }
    const std::uint16_t length = le16toh(request.wLength);
    std::vector<std::uint8_t> data(length);
    const ssize_t got = read(ep0_, data.data(), data.size());
    if (got < 0) {
        // The host gave up on the transfer (its control timeout) and has sent the next one.
        ++abandoned_;
        if (printReports_)
            std::fprintf(stderr, "gadget generator: a SET_REPORT was abandoned (%s)\n",
                         std::strerror(errno));
        return;
    }
    data.resize(static_cast<std::size_t>(got));
    const Clock::time_point at = Clock::now();
    if (printReports_)
        std::fprintf(stderr, "gadget generator: SET_REPORT %04X: %s\n", le16toh(request.wValue),
                     bytesText(data).c_str());
    {
        std::lock_guard lock(mutex_);
        const std::uint16_t value = le16toh(request.wValue);
        reports_.push_back({at, data, static_cast<std::uint8_t>(value >> 8),
                            static_cast<std::uint8_t>(value & 0xff)});
    }
    protocol::OutputReport report{};
    // Short data leaves zeros at the end and longer data is cut, with byte 0 kept zero.
    std::copy_n(data.begin(), std::min(data.size(), PayloadSize), report.begin() + 1);
    if (report == protocol::OutputReport{}) {
        // The exchange reads and disarms in one step. The stall counts from the arrival of this
        // request, which has been taken already, so it is the next SET_REPORT that waits.
        if (const auto armed = stallAfterStatus_.exchange(0))
            stallUntil_ = ticks(at + std::chrono::milliseconds(armed));
    }
    model_.receive(report);
    queueAnswers();
}

void GadgetGenerator::queueAnswers() {
    std::lock_guard lock(mutex_);
    while (const auto answer = model_.takeAnswer())
        inputs_.push_back(*answer);
    changed_.notify_all();
}

// The interrupt IN endpoint: each answer is written once and waits there until the host
// polls for it.
void GadgetGenerator::serveInterrupt() {
    for (;;) {
        protocol::StatusReport report;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stopping_ || !inputs_.empty(); });
            if (stopping_)
                return;
            report = inputs_.front();
            inputs_.pop_front();
            // Marks the write as pending before it starts, so that serveControl and tearDown know
            // there may be one to interrupt; 0 means none.
            inputSince_ = ticks(Clock::now());
        }
        // Blocks until the host collects the bytes. An interrupted or failed write is not
        // repeated: the answer has left the queue and is lost.
        [[maybe_unused]] const ssize_t written = write(ep1_, report.data() + 1, PayloadSize);
        inputSince_ = 0;
    }
}

} // namespace dds::kernel_test
