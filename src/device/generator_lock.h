// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace dds::device {

// One driver per generator. hidraw lets several programs open the same node, and their
// reports would interleave; every front end therefore takes this advisory lock (flock on a
// file under $XDG_RUNTIME_DIR) before it checks a generator out, and keeps it while it holds
// the generator. The lock is keyed by the generator's serial number, or its path when it has
// none. The kernel drops it when the holder ends, however it ends.
class GeneratorLock {
public:
    enum class Outcome {
        Acquired,
        Busy,        // another holder has it; holder names it
        Unavailable, // no lock directory could be had; problem says why
    };
    // What one try gave.
    struct Attempt {
        Outcome outcome = Outcome::Acquired;
        // After Busy: "dds-panel (pid 1234)", or "another program" when the holder has not
        // written its name (yet).
        std::string holder;
        // After Unavailable: what went wrong with the lock directory.
        std::string problem;
    };

    GeneratorLock() = default;
    ~GeneratorLock();
    GeneratorLock(GeneratorLock &&other) noexcept;
    GeneratorLock &operator=(GeneratorLock &&other) noexcept;
    GeneratorLock(const GeneratorLock &) = delete;
    GeneratorLock &operator=(const GeneratorLock &) = delete;

    // Tries once and never waits. On success the lock file names this process: "<pid>
    // <program>". Releases whatever this object held before.
    Attempt acquire(const std::wstring &serial, const std::string &path, std::string_view program);
    void release();
    bool held() const { return fd_ >= 0; }

    // The name the generator is known by in messages: its serial, else its path.
    static std::string displayName(const std::wstring &serial, const std::string &path);

    // $XDG_RUNTIME_DIR/dds-panel, or /tmp/dds-panel-<uid> where XDG_RUNTIME_DIR is unset.
    static std::string directory();
    // The lock file's name for a generator. The serial comes from the device, so only
    // [A-Za-z0-9_-] is kept; when anything had to be replaced or cut, a hash of the whole
    // text keeps different keys apart.
    static std::string fileName(const std::wstring &serial, const std::string &path);

private:
    int fd_ = -1;
};

} // namespace dds::device
