// SPDX-License-Identifier: MIT
#include "device/generator_lock.h"
#include "device/hid_backend.h"
#include "device/lock_holder.h"
#include "device/wire_log.h"
#include "sim/simulated_bus.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using dds::device::GeneratorLock;
using Outcome = GeneratorLock::Outcome;

// Exercises the per-generator lock and the wire log on real files. A lock's file name comes from
// the serial number, or from the device path when there is none; acquire takes the lock and leaves
// the holder's name and pid in the file, which a busy attempt or lockHolder reads back. The tests
// run in one process and share the lock directory, so each uses serials of its own, and those that
// change XDG_RUNTIME_DIR put it back. The log test records one exchange with a simulated generator
// and reads the file afterwards.
TEST(GeneratorLock, FileNamesFromUntrustedSerials) {
    EXPECT_EQ(GeneratorLock::fileName(L"SIM-0001", "sim:1"), "serial-SIM-0001.lock");
    EXPECT_EQ(GeneratorLock::fileName(L"A1_b2", "/dev/hidraw0"), "serial-A1_b2.lock");

    // Each character of "../../" turns into an underscore, six in all, and so does the later
    // slash. Only the start is compared, because a distinguishing tail follows the last dash.
    const std::string traversal = GeneratorLock::fileName(L"../../etc/passwd", "");
    EXPECT_TRUE(traversal.starts_with("serial-______etc_passwd-")) << traversal;
    EXPECT_EQ(traversal.find('/'), std::string::npos);

    const std::string byPath = GeneratorLock::fileName(L"", "/dev/hidraw3");
    EXPECT_TRUE(byPath.starts_with("path-_dev_hidraw3-")) << byPath;

    // Serials that sanitise alike still get locks of their own.
    EXPECT_NE(GeneratorLock::fileName(L"a/b", ""), GeneratorLock::fileName(L"a_b", ""));
    EXPECT_NE(GeneratorLock::fileName(L"a/b", ""), GeneratorLock::fileName(L"a.b", ""));
    EXPECT_NE(GeneratorLock::fileName(L"\u00e9", ""), GeneratorLock::fileName(L"\u00e8", ""));

    // Long serials are cut to keep the name short, yet 500 and 501 equal characters still give two
    // names, so the tail has to depend on the whole serial.
    const std::string longName = GeneratorLock::fileName(std::wstring(500, L'x'), "");
    EXPECT_LT(longName.size(), 100u);
    EXPECT_NE(longName, GeneratorLock::fileName(std::wstring(501, L'x'), ""));
}

TEST(GeneratorLock, OneHolderAtATime) {
    GeneratorLock first;
    ASSERT_EQ(first.acquire(L"LOCK-1", "p", "dds-panel").outcome, Outcome::Acquired);
    EXPECT_TRUE(first.held());

    // A second object in the same process is refused as well, so the lock belongs to the object
    // and not to the process. That is also why the pid expected below is this program's own.
    GeneratorLock second;
    const GeneratorLock::Attempt busy = second.acquire(L"LOCK-1", "p", "dds-ctl");
    EXPECT_EQ(busy.outcome, Outcome::Busy);
    EXPECT_EQ(busy.holder, "dds-panel (pid " + std::to_string(getpid()) + ")");
    EXPECT_FALSE(second.held());
    // A refused attempt leaves the object usable for another generator.
    EXPECT_EQ(second.acquire(L"LOCK-2", "p", "dds-ctl").outcome, Outcome::Acquired);

    // The move carries the hold along: LOCK-1 stays busy until the new owner lets go.
    GeneratorLock moved = std::move(first);
    EXPECT_EQ(GeneratorLock().acquire(L"LOCK-1", "p", "x").outcome, Outcome::Busy);
    moved.release();
    EXPECT_EQ(GeneratorLock().acquire(L"LOCK-1", "p", "x").outcome, Outcome::Acquired);
}

// The lock file may hold anything: only a pid and printable text are taken from it.
TEST(GeneratorLock, HolderNameFromAnUntrustedFile) {
    GeneratorLock holder;
    ASSERT_EQ(holder.acquire(L"LOCK-3", "p", "\x1b]0;evil\x07name").outcome, Outcome::Acquired);
    GeneratorLock second;
    const GeneratorLock::Attempt busy = second.acquire(L"LOCK-3", "p", "x");
    EXPECT_EQ(busy.outcome, Outcome::Busy);
    // A name with control characters is dropped as a whole, not stripped of them, so neither
    // "evil" nor "name" appears. The pid is still reported.
    EXPECT_EQ(busy.holder, "another program (pid " + std::to_string(getpid()) + ")");
}

// list's look at a lock: who holds it, read without taking it or making its file; a file
// left naming a program that is gone (it ended without letting go) is no hold.
TEST(GeneratorLock, HolderLookedUpWithoutTakingTheLock) {
    // Put together from the same serial and path that acquire gets below, so the checks and the
    // stale file concern the very file the lock uses.
    const std::string file =
        GeneratorLock::directory() + "/" + GeneratorLock::fileName(L"LOCK-5", "p");
    EXPECT_EQ(dds::device::lockHolder(L"LOCK-5", "p"), std::nullopt);
    // Asking about a free generator must not leave a file behind.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(file)));

    GeneratorLock holder;
    ASSERT_EQ(holder.acquire(L"LOCK-5", "p", "dds-panel").outcome, Outcome::Acquired);
    const std::string named = "dds-panel (pid " + std::to_string(getpid()) + ")";
    EXPECT_EQ(dds::device::lockHolder(L"LOCK-5", "p"), named);
    EXPECT_EQ(dds::device::lockHolder(L"LOCK-6", "p"), std::nullopt);
    holder.release();
    EXPECT_EQ(dds::device::lockHolder(L"LOCK-5", "p"), std::nullopt);
    // Looked at, never taken: the next program gets it.
    EXPECT_EQ(GeneratorLock().acquire(L"LOCK-5", "p", "dds-ctl").outcome, Outcome::Acquired);

    QFile stale(QString::fromStdString(file));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Pid 1 is a running process on any Linux system, so a look at whether the pid is alive would
    // report a holder here. What decides is that nobody holds the lock on the file.
    stale.write("1 dds-panel\n");
    stale.close();
    EXPECT_EQ(dds::device::lockHolder(L"LOCK-5", "p"), std::nullopt);
}

// Where the directory is not this user's alone, no lock is taken, and the caller is told.
TEST(GeneratorLock, UnavailableWithoutAPrivateDirectory) {
    // The environment belongs to the whole process, so the old value is kept and put back for the
    // tests that follow.
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    QTemporaryDir shared;
    ASSERT_TRUE(shared.isValid());
    ASSERT_TRUE(QDir(shared.path()).mkdir(QStringLiteral("dds-panel")));
    // Set by chmod, since the mode mkdir gives depends on the umask. 0777 lets other users write
    // to the directory, which is what makes it unfit for locks.
    chmod((shared.path() + "/dds-panel").toLocal8Bit().constData(), 0777);
    qputenv("XDG_RUNTIME_DIR", shared.path().toLocal8Bit());

    GeneratorLock lock;
    const GeneratorLock::Attempt attempt = lock.acquire(L"LOCK-4", "p", "dds-ctl");
    EXPECT_EQ(attempt.outcome, Outcome::Unavailable);
    EXPECT_EQ(attempt.problem, "the lock directory " + shared.path().toStdString() +
                                   "/dds-panel is not a private directory of this user");
    qputenv("XDG_RUNTIME_DIR", saved);
}

TEST(GeneratorLock, Directory) {
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", "/run/user/1000");
    EXPECT_EQ(GeneratorLock::directory(), "/run/user/1000/dds-panel");
    qunsetenv("XDG_RUNTIME_DIR");
    // The fallback carries the user id, which keeps users apart under /tmp. It serves both when
    // the variable is unset and when it holds a relative path.
    EXPECT_EQ(GeneratorLock::directory(), "/tmp/dds-panel-" + std::to_string(getuid()));
    qputenv("XDG_RUNTIME_DIR", "relative");
    EXPECT_EQ(GeneratorLock::directory(), "/tmp/dds-panel-" + std::to_string(getuid()));
    qputenv("XDG_RUNTIME_DIR", saved);
}

TEST(WireLog, EveryReportWrittenAndRead) {
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/wire.log").toStdString();
    auto opened = dds::device::WireLog::open(path);
    ASSERT_TRUE(opened) << opened.error();
    std::shared_ptr<dds::device::WireLog> log = std::move(*opened);

    const auto bus = dds::sim::SimulatedBus::create();
    bus->plugGenerator();
    {
        // The block ends the connection and the backend before the file is read; the end of the
        // connection is what writes the "# close" line.
        dds::device::WireLogBackend backend(bus->makeBackend(), log);
        const auto devices = backend.enumerate();
        ASSERT_EQ(devices.size(), 1u);
        auto opened = backend.open(devices[0].path);
        ASSERT_TRUE(opened) << opened.error();
        const std::unique_ptr<dds::device::HidConnection> connection = std::move(*opened);
        const std::uint8_t request[9] = {};
        ASSERT_EQ(connection->write(request, sizeof request), 9);
        std::uint8_t answer[9] = {};
        ASSERT_EQ(connection->readTimeout(answer, sizeof answer, 1000), 9);
    }
    // Gives up the test's own reference too, so the log is finished with before the file is read
    // back.
    log.reset();

    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    // The leading number differs from run to run, so only its shape is checked and the rest of the
    // line is compared.
    const QRegularExpression shape(QStringLiteral("^\\d+ (.*)$"));
    QStringList bodies;
    for (const QString &line : lines) {
        const auto match = shape.match(line);
        ASSERT_TRUE(match.hasMatch()) << line.toStdString();
        bodies << match.captured(1);
    }
    // ">" marks what was written and "<" what was read. In the answer the low byte comes first: 00
    // E8 76 48 17 is 100 000 000 000 mHz, or 100 MHz, and 10 27 is 10000 uW.
    EXPECT_EQ(bodies, (QStringList{"# open sim:1", "> 00 00 00 00 00 00 00 00 00",
                                   "< 00 00 E8 76 48 17 10 27 F2", "# close sim:1"}));
}

TEST(WireLog, UnwritableFile) {
    // The directory is missing, not just closed to writing, so opening fails for root as well.
    const auto opened = dds::device::WireLog::open("/nonexistent/wire.log");
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error(),
              "cannot write the wire log /nonexistent/wire.log: No such file or directory");
}

} // namespace
