// SPDX-License-Identifier: MIT
#include "device/lock_holder.h"

#include "device/generator_lock.h"

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace dds::device {

namespace {

constexpr std::size_t MaxHolderNameLength = 64;
constexpr std::size_t HolderFileReadLimit = 256;

// The pid at the start of the lock file, as its holder wrote it; 0 when none.
long long writtenPid(int fd) {
    char buffer[24] = {};
    const ssize_t got = pread(fd, buffer, sizeof buffer - 1, 0);
    long long pid = 0;
    for (ssize_t i = 0; i < got && buffer[i] >= '0' && buffer[i] <= '9' && pid < 100'000'000; ++i)
        pid = pid * 10 + (buffer[i] - '0');
    return pid;
}

// A flock on this file, as /proc/locks lists it: "1: FLOCK  ADVISORY  WRITE 1234
// 00:2d:5678 0 EOF", the locker's pid, the file system's device (major and minor in hex) and
// the inode. Waiters ("1: -> FLOCK ...") hold nothing. On an overlay the device listed may
// not be the one stat gives: the same inode locked by the pid the file names is it too.
bool isFlocked(int fd, const struct stat &file) {
    std::FILE *locks = std::fopen("/proc/locks", "re");
    if (!locks)
        return false;
    const long long named = writtenPid(fd);
    bool held = false;
    char line[256];
    while (!held && std::fgets(line, sizeof line, locks)) {
        char kind[16] = {};
        long long pid = 0;
        unsigned deviceMajor = 0, deviceMinor = 0;
        unsigned long long inode = 0;
        if (std::sscanf(line, "%*d: %15s %*s %*s %lld %x:%x:%llu", kind, &pid, &deviceMajor,
                        &deviceMinor, &inode) != 5 ||
            std::string(kind) != "FLOCK" || inode != static_cast<unsigned long long>(file.st_ino))
            continue;
        held = (deviceMajor == major(file.st_dev) && deviceMinor == minor(file.st_dev)) ||
               (named > 0 && pid == named);
    }
    std::fclose(locks);
    return held;
}

} // namespace

std::optional<std::string> lockHolder(const std::wstring &serial, const std::string &path) {
    const std::string file =
        GeneratorLock::directory() + "/" + GeneratorLock::fileName(serial, path);
    // Read only and never created: no program has locked a generator without its file.
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    std::optional<std::string> holder;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && isFlocked(fd, info))
        holder = describeHolder(fd);
    close(fd);
    return holder;
}

std::string describeHolder(int fd) {
    char buffer[HolderFileReadLimit] = {};
    const ssize_t got = pread(fd, buffer, sizeof buffer - 1, 0);
    if (got <= 0)
        return "another program";
    const std::string content(buffer, static_cast<std::size_t>(got));
    std::size_t i = 0;
    long long pid = 0;
    while (i < content.size() && content[i] >= '0' && content[i] <= '9' && pid < 100'000'000)
        pid = pid * 10 + (content[i++] - '0');
    if (i == 0 || pid <= 0)
        return "another program";
    std::string program;
    if (i < content.size() && content[i] == ' ') {
        for (++i; i < content.size() && content[i] != '\n'; ++i) {
            const unsigned char c = static_cast<unsigned char>(content[i]);
            if (c < 0x20 || c > 0x7E || program.size() >= MaxHolderNameLength)
                break;
            program.push_back(static_cast<char>(c));
        }
    }
    const std::string pidText = "pid " + std::to_string(pid);
    return program.empty() ? "another program (" + pidText + ")" : program + " (" + pidText + ")";
}

} // namespace dds::device
