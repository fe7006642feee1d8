// SPDX-License-Identifier: MIT
#include "app/tform1.h"

#include "app/exception_display.h"
#include "protocol/report.h"

#include <QCoreApplication>
#include <QMessageBox>

using namespace dds;

namespace {

bool isGenerator(const device::HidAttributes &attributes) {
    return attributes.VendorID == protocol::GeneratorVendorId &&
           attributes.ProductID == protocol::GeneratorProductId;
}

// "<manufacturer> <product> (Ver=a.b.c.d, SN=serial)": the version's four hex digits, most
// significant first.
QString describeDevice(const device::HidDevice &device) {
    const unsigned version = device.Attributes().VersionNumber;
    const QString versionText =
        QString::asprintf("(Ver=%01X.%01X.%01X.%01X, SN=", (version >> 12) & 0xFU,
                          (version >> 8) & 0xFU, (version >> 4) & 0xFU, version & 0xFU) +
        QString::fromStdWString(device.GetSerialNumber()) + ")";
    const QString name = (QString::fromStdWString(device.manufacturer()) + " " +
                          QString::fromStdWString(device.product()))
                             .trimmed();
    return name.isEmpty() ? versionText : name + " " + versionText;
}

} // namespace

// The controller's events reach the window as Qt signals; the enumerate event stays a
// function because the enumeration needs its answer.
void TForm1::bindDeviceEvents() {
    HIDCtl->OnEnumerate = [this](device::HidDevice &device, int index) {
        bool goOn = true;
        runGuarded([&] { goOn = HIDCtlEnumerate(device, index); });
        return goOn;
    };
    connect(HIDCtl, &device::HidController::OnDeviceChange, this,
            [this] { runGuarded([this] { HIDCtlDeviceChange(); }); });
    connect(HIDCtl, &device::HidController::OnDeviceData, this,
            [this](device::HidDevice &device, std::uint8_t reportId, const std::uint8_t *data,
                   std::uint16_t size) {
                runGuarded([&] { OnDeviceData(device, reportId, data, size); });
            });
}

bool TForm1::HIDCtlEnumerate(device::HidDevice &device, int index) {
    offeredPaths_.insert(device.path());
    // One generator is held at a time; a second match stays with the controller untouched,
    // where checking it out would orphan the first.
    if (!isGenerator(device.Attributes()) || HidDevice)
        return true;
    if (!isChosenGenerator(device) || !lockGenerator(device))
        return true;

    setLabel(Label_device_conn_check, "Connected");
    HIDCtl->CheckOutByIndex(HidDevice, index);
    if (HidDevice) {
        reportedOpenFailures_.erase(device.path());
        Label_device_conn_check->setToolTip(describeDevice(*HidDevice));
    } else if (!HIDCtl->lastOpenError().empty()) {
        noteOpenFailure(device.path(), HIDCtl->lastOpenError());
    }
    return true;
}

void TForm1::HIDCtlDeviceChange() {
    if (HidDevice)
        HIDCtl->CheckIn(HidDevice);

    offeredPaths_.clear();
    openFailure_.clear();
    HIDCtl->Enumerate();
    // A generator that failed and was then unplugged gets a fresh warning when it is back.
    std::erase_if(reportedOpenFailures_,
                  [this](const std::string &path) { return !offeredPaths_.contains(path); });

    if (HidDevice) {
        HidDevice->SetDataEvent();
        HidePages(PagesUsable);
        return;
    }
    releaseGeneratorLock();
    setLabel(Label_device_conn_check, "Disconnected");
    setLabel(Label_device_power_check, "");
    Label_device_conn_check->setToolTip(openFailure_);
    HidePages(PagesUnusable);
}

// A generator that is there but cannot be opened (usually missing permissions) is named on
// the connection line's tooltip and once in a warning that does not block device events.
void TForm1::noteOpenFailure(const std::string &path, const std::string &error) {
    openFailure_ = QString::fromStdString(error);
    if (!reportedOpenFailures_.insert(path).second)
        return;
    auto *box =
        new QMessageBox(QMessageBox::Warning, QCoreApplication::applicationName(),
                        "A DDS generator is attached but cannot be opened.", QMessageBox::Ok, this);
    box->setInformativeText(openFailure_);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}
