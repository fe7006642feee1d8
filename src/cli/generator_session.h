// SPDX-License-Identifier: MIT
#pragma once

#include "device/generator_lock.h"
#include "device/hid_backend.h"
#include "protocol/report.h"
#include "protocol/report_outlet.h"
#include "protocol/senders.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace dds::device {
class HidController;
class HidDevice;
} // namespace dds::device

namespace dds::cli {

// One generator held by a program without a window (dds-ctl and its server): finds it, takes
// its lock (one driver per generator), checks it out, sends reports through the writer, asks
// for status and hands over each status report, and before the end lets every report sent
// be written. Main thread only.
class GeneratorSession : public QObject {
    Q_OBJECT
public:
    enum class OpenResult {
        Opened,
        NoGenerator, // none attached, or none with the serial asked for
        Busy,        // another program holds it
        CannotOpen,  // there, but cannot be opened (permissions: error() says how to fix it)
    };

    // program is written into the lock file, for whoever comes second.
    explicit GeneratorSession(std::unique_ptr<device::HidBackend> backend,
                              QString program = QStringLiteral("dds-ctl"),
                              QObject *parent = nullptr);
    ~GeneratorSession() override; // closes, and lets what was sent be written first

    // Finds the generator with this serial, or the first one when serial is empty, takes its
    // lock and checks it out. Does not wait on the device. On failure error() has one line
    // for the user.
    OpenResult open(const QString &serial = {});
    bool isOpen() const;
    QString error() const { return error_; }
    // A problem that did not stop the open (no lock directory): a warning for the user.
    QString warning() const { return warning_; }
    // The held generator's serial ("SIM-0001"), or its path when it has none.
    QString name() const { return name_; }
    QString serialNumber() const { return serial_; }

    // Queues reports for the writer, in order; never waits. False when no generator is held.
    bool submit(const std::vector<protocol::OutputReport> &reports,
                protocol::WriteClass kind = protocol::WriteClass::Command);
    bool submit(const protocol::OutputReport &report,
                protocol::WriteClass kind = protocol::WriteClass::Command);
    // Forgets sweep points not yet written: a stopped sweep sends nothing more.
    void dropPendingSweepPoints();
    // Asks for one status report; it comes with statusReceived.
    void requestStatus();
    // done runs from the event loop once every report submitted so far has been written, or
    // given up because the generator went away. Calls complete in order.
    void whenWritten(std::function<void()> done);
    // Checks the generator in; reports already submitted are still written (within the
    // device layer's drain deadline), and the lock is released once they are.
    void close();

Q_SIGNALS:
    void statusReceived(const dds::protocol::StatusReport &report);
    // The held generator was unplugged; the session is closed.
    void lost();

private:
    void onDeviceChange();
    void onDeviceData(device::HidDevice &device);

    // Declared first so that it is released last, after the controller has let the drain
    // of the reports sent end.
    std::unique_ptr<device::GeneratorLock> lock_;
    std::unique_ptr<device::HidController> controller_;
    device::HidDevice *held_ = nullptr;
    protocol::Senders senders_;
    QString program_;
    QString error_;
    QString warning_;
    QString name_;
    QString serial_;
};

} // namespace dds::cli
