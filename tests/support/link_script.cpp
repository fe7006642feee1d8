// SPDX-License-Identifier: MIT
#include "support/link_script.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace dds::test {

namespace {

// Wraps a HID backend and its connections so that a shared script can slip in status reports or
// refuse opens. The backend wrapper puts each connection it opens into a connection wrapper
// holding the same script, so a report queued later still reaches a connection that is already
// open. Writes, enumeration and plug watching go straight to the inner objects. The script's mutex
// guards both the queue and the error text.
class ScriptedConnection : public device::HidConnection {
public:
    ScriptedConnection(std::unique_ptr<device::HidConnection> inner,
                       std::shared_ptr<LinkScript> script)
        : inner_(std::move(inner)), script_(std::move(script)) {}

    int write(const std::uint8_t *data, std::size_t length) override {
        return inner_->write(data, length);
    }

    int readTimeout(std::uint8_t *data, std::size_t length, int timeoutMs) override {
        {
            // Scripted reports go first, oldest first, without waiting for the timeout. The lock
            // ends before the inner read, which may block; a report injected during that read is
            // returned by the next call.
            std::lock_guard lock(script_->mutex);
            if (!script_->reports.empty()) {
                const protocol::StatusReport report = script_->reports.front();
                script_->reports.pop_front();
                // A report longer than the buffer is cut to fit, and its remainder is lost because
                // the report has already left the queue.
                const std::size_t count = std::min(length, report.size());
                std::copy_n(report.begin(), count, data);
                return static_cast<int>(count);
            }
        }
        return inner_->readTimeout(data, length, timeoutMs);
    }

private:
    std::unique_ptr<device::HidConnection> inner_;
    std::shared_ptr<LinkScript> script_;
};

class ScriptedBackend : public device::HidBackend {
public:
    ScriptedBackend(std::unique_ptr<device::HidBackend> inner, std::shared_ptr<LinkScript> script)
        : inner_(std::move(inner)), script_(std::move(script)) {}

    std::vector<device::HidDeviceInfo> enumerate() override { return inner_->enumerate(); }

    dds::Result<std::unique_ptr<device::HidConnection>> open(const std::string &path) override {
        {
            // The scripted error is checked before the inner backend is touched, and it stays in
            // force for later opens until failOpens() is given an empty string. Connections
            // already open are unaffected.
            std::lock_guard lock(script_->mutex);
            if (!script_->openError.empty())
                return dds::Refused{script_->openError};
        }
        // A failure of the inner open is handed on unchanged; only a real connection gets wrapped.
        auto connection = inner_->open(path);
        if (!connection)
            return connection;
        return std::unique_ptr<device::HidConnection>(
            std::make_unique<ScriptedConnection>(std::move(*connection), script_));
    }

    void watch(std::function<void()> changed) override { inner_->watch(std::move(changed)); }

private:
    std::unique_ptr<device::HidBackend> inner_;
    std::shared_ptr<LinkScript> script_;
};

} // namespace

void LinkScript::inject(const protocol::StatusReport &report) {
    std::lock_guard lock(mutex);
    reports.push_back(report);
}

void LinkScript::failOpens(std::string error) {
    std::lock_guard lock(mutex);
    openError = std::move(error);
}

std::unique_ptr<device::HidBackend> makeScriptedBackend(std::unique_ptr<device::HidBackend> inner,
                                                        std::shared_ptr<LinkScript> script) {
    return std::make_unique<ScriptedBackend>(std::move(inner), std::move(script));
}

} // namespace dds::test
