// SPDX-License-Identifier: MIT
#include "device/generator_lock.h"

#include "device/lock_holder.h"
#include "entry/result.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace dds::device {

namespace {

// Holds at most one exclusive flock per object, on a file whose name is built from the generator's
// serial or path. Acquiring gives up any earlier lock, checks the directory, opens the file, tries
// the lock without waiting, and only then writes the process id and program name into it. The open
// descriptor is the whole state: the lock lasts as long as it does, and -1 means nothing is held.
// Releasing empties the file but leaves it in place for the next holder.
constexpr std::size_t MaxKeptKeyLength = 64;

bool isSafeNameCharacter(std::uint32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
}

// FNV-1a over the key's code points: only to keep sanitised names apart, not for security.
std::uint64_t keyHash(const std::u32string &key) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char32_t c : key) {
        // Four bytes per code point, lowest first, so 'A' feeds 41 00 00 00 (hex); the product
        // wraps modulo 2^64.
        for (int shift = 0; shift < 32; shift += 8) {
            hash ^= (static_cast<std::uint32_t>(c) >> shift) & 0xFFU;
            hash *= 0x100000001b3ULL;
        }
    }
    return hash;
}

std::string errnoText(int error) {
    return std::strerror(error);
}

// The directory exists (made here if need be), is a real directory, belongs to this user and
// is closed to everyone else: in /tmp another user could have made it first.
dds::Outcome<> ensurePrivateDirectory(const std::string &dir) {
    // A directory that already exists is no failure here; it must pass the same checks below as a
    // new one.
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return dds::Refused{"cannot create the lock directory " + dir + ": " + errnoText(errno)};
    struct stat info {};
    // lstat does not follow a symbolic link, so a link put in the directory's place fails the
    // S_ISDIR test.
    if (lstat(dir.c_str(), &info) != 0)
        return dds::Refused{"cannot use the lock directory " + dir + ": " + errnoText(errno)};
    // Any group or other permission bit refuses it: 0700 passes, 0755 leaves 0055 and does not.
    if (!S_ISDIR(info.st_mode) || info.st_uid != getuid() || (info.st_mode & 0077) != 0)
        return dds::Refused{"the lock directory " + dir +
                            " is not a private directory of this user"};
    return dds::Done{};
}

} // namespace

GeneratorLock::~GeneratorLock() {
    release();
}

GeneratorLock::GeneratorLock(GeneratorLock &&other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

GeneratorLock &GeneratorLock::operator=(GeneratorLock &&other) noexcept {
    // Without this test, assigning a lock to itself would release it.
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

GeneratorLock::Attempt GeneratorLock::acquire(const std::wstring &serial, const std::string &path,
                                              std::string_view program) {
    release();

    const std::string dir = directory();
    if (const dds::Outcome<> usable = ensurePrivateDirectory(dir); !usable)
        return {Outcome::Unavailable, {}, usable.error()};
    const std::string file = dir + "/" + fileName(serial, path);
    // No O_TRUNC: the file may still carry another holder's name, which a losing try must leave
    // readable. O_CLOEXEC keeps a program started by exec from inheriting the descriptor, and the
    // lock with it.
    const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return {Outcome::Unavailable,
                {},
                "cannot open the lock file " + file + ": " + errnoText(errno)};
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Kept at once, since the calls below may overwrite errno.
        const int error = errno;
        if (error == EWOULDBLOCK) {
            std::string holder = describeHolder(fd);
            close(fd);
            return {Outcome::Busy, std::move(holder), {}};
        }
        close(fd);
        return {Outcome::Unavailable, {}, "cannot lock " + file + ": " + errnoText(error)};
    }
    // Written only with the lock held; emptying first keeps the tail of a longer old text from
    // staying behind.
    const std::string content = std::to_string(getpid()) + " " + std::string(program) + "\n";
    // The name is a courtesy for whoever comes second; the lock holds without it.
    const bool named = ftruncate(fd, 0) == 0 && pwrite(fd, content.data(), content.size(), 0) ==
                                                    static_cast<ssize_t>(content.size());
    static_cast<void>(named);
    fd_ = fd;
    return {Outcome::Acquired, {}, {}};
}

void GeneratorLock::release() {
    if (fd_ < 0)
        return;
    // Emptied first, so the file never names a program that no longer holds the generator.
    const bool emptied = ftruncate(fd_, 0) == 0;
    static_cast<void>(emptied);
    close(fd_);
    fd_ = -1;
}

std::string GeneratorLock::displayName(const std::wstring &serial, const std::string &path) {
    if (serial.empty())
        return path;
    std::string name;
    for (const wchar_t c : serial) {
        const auto code = static_cast<std::uint32_t>(c);
        name.push_back(code >= 0x20 && code <= 0x7E ? static_cast<char>(code) : '?');
    }
    return name;
}

std::string GeneratorLock::directory() {
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    // A relative or empty value counts as unset.
    if (runtime && runtime[0] == '/')
        return std::string(runtime) + "/dds-panel";
    return "/tmp/dds-panel-" + std::to_string(getuid());
}

std::string GeneratorLock::fileName(const std::wstring &serial, const std::string &path) {
    std::u32string key;
    std::string name;
    if (!serial.empty()) {
        name = "serial-";
        for (const wchar_t c : serial)
            key.push_back(static_cast<char32_t>(c));
    } else {
        name = "path-";
        for (const char c : path)
            key.push_back(static_cast<unsigned char>(c));
    }
    // The cut alone calls for the hash: 64 safe characters stay as they are, 65 lose the last and
    // gain a hash of all 65.
    bool changed = key.size() > MaxKeptKeyLength;
    for (std::size_t i = 0; i < key.size() && i < MaxKeptKeyLength; ++i) {
        const auto c = static_cast<std::uint32_t>(key[i]);
        if (isSafeNameCharacter(c)) {
            name.push_back(static_cast<char>(c));
        } else {
            // The path /dev/hidraw3 becomes path-_dev_hidraw3, then a dash, 16 hex digits and
            // .lock.
            name.push_back('_');
            changed = true;
        }
    }
    if (changed) {
        char hash[20];
        std::snprintf(hash, sizeof hash, "-%016llx", static_cast<unsigned long long>(keyHash(key)));
        name += hash;
    }
    return name + ".lock";
}

} // namespace dds::device
