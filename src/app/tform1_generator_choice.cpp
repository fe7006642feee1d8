// SPDX-License-Identifier: MIT
#include "app/exception_display.h"
#include "app/tform1.h"

#include <QTimer>
#include <QtGlobal>

using namespace dds;

namespace {

// While another program holds the generator, how often the window looks again: nothing else
// would tell it when that program lets go.
constexpr int LockRetryMilliseconds = 1000;

} // namespace

// Stores which generator is wanted and the name its lock is taken under. An empty serial accepts
// any generator, and an empty lock name turns locking off. The timer is made on the first call
// only, so a later call changes the choice and keeps the timer; lockGenerator starts it, so this
// call has to come first.
void TForm1::setGeneratorChoice(const QString &serial, const QString &lockAs) {
    wantedSerial_ = serial;
    lockAs_ = lockAs;
    if (!lockRetry_) {
        lockRetry_ = new QTimer(this);
        // Single shot: each refused lock arms it again, so the retries end by themselves once the
        // lock is no longer busy.
        lockRetry_->setSingleShot(true);
        lockRetry_->setInterval(LockRetryMilliseconds);
        connect(lockRetry_, &QTimer::timeout, this, [this] {
            if (!HidDevice)
                runGuarded([this] { HIDCtlDeviceChange(); });
        });
    }
}

bool TForm1::isChosenGenerator(const device::HidDevice &device) const {
    return wantedSerial_.isEmpty() ||
           QString::fromStdWString(device.GetSerialNumber()) == wantedSerial_;
}

// False only when another program holds the generator. If locking itself is unavailable, a warning
// is logged and the generator may still be used.
bool TForm1::lockGenerator(const device::HidDevice &device) {
    if (lockAs_.isEmpty())
        return true;
    const std::string file =
        device::GeneratorLock::fileName(device.GetSerialNumber(), device.path());
    // A device change checks the generator in and out again: the lock stays all along.
    if (generatorLock_ && file == lockedFile_)
        return true;
    // Acquired in a local first, so a refusal leaves generatorLock_ and lockedFile_ as they were.
    auto lock = std::make_unique<device::GeneratorLock>();
    switch (lock->acquire(device.GetSerialNumber(), device.path(), lockAs_.toStdString())) {
    case device::GeneratorLock::Outcome::Acquired:
        generatorLock_ = std::move(lock);
        lockedFile_ = file;
        return true;
    case device::GeneratorLock::Outcome::Busy:
        openFailure_ = QStringLiteral("Generator %1 is in use by %2.")
                           .arg(QString::fromStdString(device::GeneratorLock::displayName(
                                    device.GetSerialNumber(), device.path())),
                                QString::fromStdString(lock->holder()));
        lockRetry_->start();
        return false;
    case device::GeneratorLock::Outcome::Unavailable:
        qWarning("%s: generator not locked against other programs: %s", qPrintable(lockAs_),
                 lock->problem().c_str());
        return true;
    }
    return true;
}

// The missing-serial text is filled in only when openFailure_ is empty, so an earlier reason, such
// as the busy text, is kept.
void TForm1::releaseGeneratorLock() {
    generatorLock_.reset();
    lockedFile_.clear();
    if (openFailure_.isEmpty() && !wantedSerial_.isEmpty())
        openFailure_ =
            QStringLiteral("No generator with serial %1 is attached.").arg(wantedSerial_);
}
