// SPDX-License-Identifier: MIT
// A generator whose node the user may not open: the window, run as an unprivileged user
// against the root-only hidraw node the kernel makes, shows "Disconnected" and advice that
// names the udev rule, and goes on running. The program starts as root to make the device
// on /dev/uhid, then drops to nobody for good before the window exists.

#include "virtual_generator.h"

#include "app/tform1.h"
#include "device/hidapi/hidapi_backend.h"
#include "support/error_recorder.h"
#include "support/window_controls.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using dds::test::widget;

using namespace dds;
using namespace dds::kernel_test;

namespace {

constexpr uid_t Nobody = 65534;
constexpr gid_t NoGroup = 65534;
constexpr int EventTimeoutMs = 5000;

VirtualGenerator *uhidGenerator = nullptr;

bool fail(const char *what) {
    std::fprintf(stderr, "tst_kernel_permission: %s: %s\n", what, std::strerror(errno));
    return false;
}

// Gives up root for good, keeping the open /dev/uhid of the generator.
bool becomeNobody() {
    const std::string runtime = "/tmp/runtime-" + std::to_string(Nobody);
    if (mkdir(runtime.c_str(), 0700) != 0 && errno != EEXIST)
        return fail("mkdir");
    if (chown(runtime.c_str(), Nobody, NoGroup) != 0)
        return fail("chown");
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("HOME", runtime.c_str(), 1);
    if (setgroups(0, nullptr) != 0 || setresgid(NoGroup, NoGroup, NoGroup) != 0 ||
        setresuid(Nobody, Nobody, Nobody) != 0)
        return fail("dropping root");
    if (setresuid(0, 0, 0) == 0) {
        std::fprintf(stderr, "tst_kernel_permission: root came back\n");
        return false;
    }
    return true;
}

} // namespace

class KernelPermissionTest : public QObject {
    Q_OBJECT

private:
    QList<QMessageBox *> warnings() const { return form_->findChildren<QMessageBox *>(); }

    std::unique_ptr<TForm1> form_;
    std::unique_ptr<dds::test::ErrorRecorder> errors_;
    QString rule_ = qEnvironmentVariable("DDS_UDEV_RULE");

private slots:
    void initTestCase() {
        QVERIFY(getuid() == Nobody && geteuid() == Nobody);
        QVERIFY(!rule_.isEmpty());
        // The node is root's alone, as the kernel makes it when no rule has run.
        const std::string node = uhidGenerator->hidrawPath();
        errno = 0;
        QCOMPARE(open(node.c_str(), O_RDWR), -1);
        QCOMPARE(errno, EACCES);
        errors_ = std::make_unique<dds::test::ErrorRecorder>();
    }

    void refusedOpenShowsDisconnectedAndTheRule() {
        form_ = std::make_unique<TForm1>(std::make_unique<device::HidapiBackend>());
        form_->show();
        QTRY_VERIFY_WITH_TIMEOUT(!warnings().isEmpty(), EventTimeoutMs);
        QCOMPARE(widget<QLabel>(*form_, "Label_device_conn_check")->text(),
                 QString("Disconnected"));
        QCOMPARE(widget<QLabel>(*form_, "Label_device_power_check")->text(), QString(""));
        QCOMPARE(form_->HidDevice(), nullptr);

        const QString advice = warnings().first()->informativeText();
        qInfo().noquote() << "advice:" << advice;
        QVERIFY2(advice.contains(rule_), qPrintable(advice));
        QVERIFY2(advice.contains("permission", Qt::CaseInsensitive), qPrintable(advice));
        QVERIFY(widget<QLabel>(*form_, "Label_device_conn_check")->toolTip().contains(rule_));
    }

    // Polls, device changes and a replug go on without a crash, an error box or a byte
    // reaching the generator.
    void keepsRunning() {
        QTest::qWait(1200);
        QVERIFY(uhidGenerator->unplug());
        std::string error;
        QVERIFY2(uhidGenerator->plug(&error), error.c_str());
        QTest::qWait(2000);
        QCOMPARE(widget<QLabel>(*form_, "Label_device_conn_check")->text(),
                 QString("Disconnected"));
        QCOMPARE(form_->HidDevice(), nullptr);
        QVERIFY(uhidGenerator->rawOutputs().empty());
        QCOMPARE(uhidGenerator->opens(), 0);
        QVERIFY2(errors_->messages.isEmpty(), qPrintable(errors_->messages.join('\n')));
    }

    void cleanupTestCase() {
        form_.reset();
        errors_.reset();
    }
};

int main(int argc, char **argv) {
    VirtualGenerator root("KT-PERMISSION-GEN");
    std::string error;
    if (!root.openError().empty() || !root.plug(&error)) {
        std::fprintf(stderr, "tst_kernel_permission: %s\n",
                     root.openError().empty() ? error.c_str() : root.openError().c_str());
        return 1;
    }
    if (!becomeNobody())
        return 1;
    uhidGenerator = &root;

    QApplication app(argc, argv);
    KernelPermissionTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_kernel_permission.moc"
