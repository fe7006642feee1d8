// SPDX-License-Identifier: MIT
#include "cli/generator_session.h"

#include "device/hid_controller.h"
#include "device/hid_device.h"

#include <QTimer>

#include <algorithm>

namespace dds::cli {

namespace {

// Holds one generator open for a command: finds it by USB id and serial number, locks it against
// other programs, writes reports to it and passes its status reports on. open() sets held_, the
// pointer that marks the session as open and that the senders fetch anew through a callback, and
// close() gives the device back. Device changes and incoming data arrive as signals from the
// controller, so an event loop has to run for lost() and statusReceived() to be emitted.
bool isGenerator(const device::HidAttributes &attributes) {
    return attributes.VendorID == protocol::GeneratorVendorId &&
           attributes.ProductID == protocol::GeneratorProductId;
}

// Copies what is needed from an enumerated device, so the choice can be made after the enumeration
// has ended. The index refers to the controller's list as of that enumeration.
struct Candidate {
    int index;
    std::wstring serial;
    std::string path;
};

// Uses the lock's own naming, so messages and the lock speak of a generator in the same way.
QString nameOf(const Candidate &candidate) {
    return QString::fromStdString(
        device::GeneratorLock::displayName(candidate.serial, candidate.path));
}

} // namespace

// The senders get a function instead of a pointer because held_ changes with every open() and
// close(); they ask for the current outlet when they need it.
GeneratorSession::GeneratorSession(std::unique_ptr<device::HidBackend> backend, QString program,
                                   QObject *parent)
    : QObject(parent), controller_(std::make_unique<device::HidController>(std::move(backend))),
      senders_([this]() -> protocol::ReportOutlet * { return held_; }),
      program_(std::move(program)) {
    connect(controller_.get(), &device::HidController::OnDeviceChange, this,
            &GeneratorSession::onDeviceChange);
    connect(controller_.get(), &device::HidController::OnDeviceData, this,
            [this](device::HidDevice &device, std::uint8_t, const std::uint8_t *, std::uint16_t) {
                onDeviceData(device);
            });
}

GeneratorSession::~GeneratorSession() {
    close();
}

// Works in a fixed order: close what was open, list, choose, lock, then open the device. Texts
// from an earlier attempt are cleared first, so error and warning belong to this call.
GeneratorSession::OpenResult GeneratorSession::open(const QString &serial) {
    close();
    error_.clear();
    warning_.clear();
    name_.clear();
    serial_.clear();

    std::vector<Candidate> generators;
    controller_->OnEnumerate = [&generators](device::HidDevice &device, int index) {
        if (isGenerator(device.Attributes()))
            generators.push_back({index, device.GetSerialNumber(), device.path()});
        return true;
    };
    controller_->Enumerate();
    // The callback refers to the local vector, so it must be removed before open() returns;
    // onDeviceChange() enumerates again later.
    controller_->OnEnumerate = nullptr;

    // With an empty serial the first generator listed is taken; otherwise the serial has to match
    // exactly.
    const auto chosen = std::find_if(generators.begin(), generators.end(), [&](const auto &c) {
        return serial.isEmpty() || QString::fromStdWString(c.serial) == serial;
    });
    if (chosen == generators.end()) {
        if (serial.isEmpty()) {
            error_ = QStringLiteral("no generator found (USB 16c0:05df)");
        } else {
            QStringList attached;
            for (const Candidate &c : generators)
                attached << nameOf(c);
            error_ = QStringLiteral("no generator with serial '%1' (attached: %2)")
                         .arg(serial, attached.isEmpty() ? QStringLiteral("none")
                                                         : attached.join(QStringLiteral(", ")));
        }
        return OpenResult::NoGenerator;
    }

    const QString name = nameOf(*chosen);
    auto lock = std::make_unique<device::GeneratorLock>();
    // The lock is taken before the device is opened, so a generator in use elsewhere is left
    // untouched. It stays in a local variable until the device is open, and an early return
    // destroys it.
    switch (lock->acquire(chosen->serial, chosen->path, program_.toStdString())) {
    case device::GeneratorLock::Outcome::Acquired:
        break;
    case device::GeneratorLock::Outcome::Busy:
        error_ = QStringLiteral("generator %1 is in use by %2")
                     .arg(name, QString::fromStdString(lock->holder()));
        return OpenResult::Busy;
    case device::GeneratorLock::Outcome::Unavailable:
        // Being unable to lock is no reason to stop: the session opens anyway and leaves a
        // warning. Only a lock held by another program ends the attempt.
        warning_ = QStringLiteral("generator %1 is not locked against other programs: %2")
                       .arg(name, QString::fromStdString(lock->problem()));
        break;
    }

    controller_->CheckOutByIndex(held_, chosen->index);
    // Success is read from held_, which the check-out fills in; still null means the device could
    // not be opened.
    if (!held_) {
        const std::string &why = controller_->lastOpenError();
        error_ = why.empty() ? QStringLiteral("cannot open generator %1").arg(name)
                             : QString::fromStdString(why);
        return OpenResult::CannotOpen;
    }
    // The lock object is kept even when locking was unavailable, so close() has one to release in
    // either case.
    lock_ = std::move(lock);
    name_ = name;
    serial_ = QString::fromStdWString(chosen->serial);
    held_->SetDataEvent();
    return OpenResult::Opened;
}

bool GeneratorSession::isOpen() const {
    return held_ != nullptr;
}

// Openness is checked once for the whole batch, and the reports are then queued in the given
// order. False means that none was submitted.
bool GeneratorSession::submit(const std::vector<protocol::OutputReport> &reports,
                              protocol::WriteClass kind) {
    if (!held_)
        return false;
    for (const protocol::OutputReport &report : reports)
        senders_.submit(report, kind);
    return true;
}

bool GeneratorSession::submit(const protocol::OutputReport &report, protocol::WriteClass kind) {
    return senders_.submit(report, kind);
}

void GeneratorSession::dropPendingSweepPoints() {
    senders_.dropPendingSweepPoints();
}

void GeneratorSession::requestStatus() {
    senders_.sendStatusRequest();
}

// With nothing open there is nothing to wait for, but done is still run from the event loop and
// not inside this call, so callers may finish their own setup first.
void GeneratorSession::whenWritten(std::function<void()> done) {
    if (held_)
        held_->whenWritten(this, std::move(done));
    else
        QTimer::singleShot(0, this, std::move(done));
}

// May be called repeatedly: without a held device it does nothing, which open(), the destructor
// and onDeviceChange() rely on.
void GeneratorSession::close() {
    if (!held_)
        return;
    // The lock outlasts the check-in until the reports already sent have been written, so
    // no other program can come between them and the generator.
    std::shared_ptr<device::GeneratorLock> lock(std::move(lock_));
    // Has to be registered while held_ still points to the device, thus before the check-in. The
    // lock is shared because a std::function must be copyable, which a captured unique_ptr would
    // prevent.
    held_->whenWritten(this, [lock] { lock->release(); });
    controller_->CheckIn(held_);
}

void GeneratorSession::onDeviceChange() {
    if (!held_)
        return;
    controller_->Enumerate(); // refreshes the list; nothing is checked out or in
    // The signal may concern some other device; the session ends only if its own generator is
    // gone.
    if (held_->isPluggedIn())
        return;
    // Closing comes before the signal, so a receiver of lost() meets a session that has already
    // let go of the device.
    close();
    Q_EMIT lost();
}

void GeneratorSession::onDeviceData(device::HidDevice &device) {
    // The controller's data signal is not tied to one device, so data from others is ignored.
    if (&device != held_)
        return;
    protocol::StatusReport report{};
    std::uint32_t read = 0;
    // A failed or short read is dropped, so receivers get complete status reports only.
    if (device.ReadFile(report.data(), static_cast<std::uint32_t>(report.size()), read) &&
        read == report.size())
        Q_EMIT statusReceived(report);
}

} // namespace dds::cli
