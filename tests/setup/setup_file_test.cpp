// SPDX-License-Identifier: MIT
// Settings files on disk: saved whole or not at all, and read only when they can be a setup.
#include "results.h"
#include "setup/setup_file.h"
#include "setup/setup_reader.h"
#include "setup/setup_writer.h"
#include "setup_texts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace dds;
using namespace dds::setup;
using namespace dds::setup::test;
// Test::Setup hides the type in a test's body.
using Settings = dds::setup::Setup;

const std::string OldText = "the old setup\n";

class SetupFile : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        path = folder.filePath(QStringLiteral("bench.json"));
    }

    void writeRaw(const QString &name, const std::string &bytes) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes.data(), static_cast<qint64>(bytes.size())),
                  static_cast<qint64>(bytes.size()));
    }

    std::string readRaw(const QString &name) {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly))
            return "<unreadable>";
        return file.readAll().toStdString();
    }

    // What the folder holds: after a save that failed, the old file and nothing else.
    QStringList entries() const {
        return QDir(folder.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir folder;
    QString path;
};

TEST_F(SetupFile, SavedThenLoaded) {
    writeRaw(path, OldText);
    Settings setup = templateSetup();
    setup.manual->frequency = "42.5";
    const auto saved = saveSetup(path, setup);
    ASSERT_TRUE(saved) << refusalOf(saved);
    EXPECT_EQ(readRaw(path), writeSetup(setup));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("bench.json")});

    const auto loaded = loadSetup(path);
    ASSERT_TRUE(loaded) << refusalOf(loaded);
    EXPECT_EQ(loaded->manual->frequency, "42.5");
}

// A setup that would not load again is not saved over a good one.
TEST_F(SetupFile, RefusedSetupIsNotSaved) {
    writeRaw(path, OldText);
    Settings setup = templateSetup();
    setup.manual->power = "30";
    EXPECT_EQ(refusalOf(saveSetup(path, setup)),
              "setup: not saved: manual power '30' is out of range (allowed: -25 to 10 dBm)");
    EXPECT_EQ(readRaw(path), OldText);
}

// A full disk, as the kernel reports it when a file may not grow: the old file stays whole
// and the half-written temporary one is gone.
TEST_F(SetupFile, FullDiskLeavesTheOldFile) {
    writeRaw(path, OldText);
    struct rlimit before {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    struct rlimit small = before;
    small.rlim_cur = 64;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string error = refusalOf(saveSetup(path, templateSetup()));
    const bool saved = error.empty();
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    EXPECT_EQ(error.rfind("setup: cannot write " + path.toStdString() + ": ", 0), 0u) << error;
    EXPECT_EQ(readRaw(path), OldText);
    EXPECT_EQ(entries(), QStringList{QStringLiteral("bench.json")});
}

// Root may write into any folder: it saves as an unprivileged user instead, in a child
// process, where the folder is as closed to it as a read-only one.
bool saveAsUnprivilegedUser(const QString &path, std::string &error) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return true;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        constexpr uid_t Nobody = 65534;
        std::string childError;
        bool saved = true;
        if (::setresgid(Nobody, Nobody, Nobody) == 0 && ::setresuid(Nobody, Nobody, Nobody) == 0) {
            childError = refusalOf(saveSetup(path, templateSetup()));
            saved = childError.empty();
        }
        [[maybe_unused]] const ssize_t n =
            ::write(pipeFds[1], childError.data(), childError.size());
        ::_exit(saved ? 1 : 0);
    }
    ::close(pipeFds[1]);
    char buffer[512];
    ssize_t n = 0;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        error.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(SetupFile, ReadOnlyFolderLeavesTheOldFile) {
    writeRaw(path, OldText);
    QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    std::string error;
    bool saved = false;
    if (::geteuid() == 0) {
        saved = saveAsUnprivilegedUser(path, error);
    } else {
        error = refusalOf(saveSetup(path, templateSetup()));
        saved = error.empty();
    }
    QFile::setPermissions(folder.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    EXPECT_FALSE(saved);
    EXPECT_EQ(error.rfind("setup: cannot write " + path.toStdString() + ": ", 0), 0u) << error;
    EXPECT_EQ(readRaw(path), OldText);
    EXPECT_EQ(entries(), QStringList{QStringLiteral("bench.json")});
}

TEST_F(SetupFile, LoadRefusals) {
    std::string error = refusalOf(loadSetup(path));
    EXPECT_EQ(error, "setup: cannot read " + path.toStdString() + ": No such file or directory");

    error = refusalOf(loadSetup(folder.path()));
    EXPECT_EQ(error.rfind("setup: cannot read " + folder.path().toStdString() + ": ", 0), 0u)
        << error;

    writeRaw(path, TemplateText + std::string(2 * 1024 * 1024, ' '));
    EXPECT_EQ(refusalOf(loadSetup(path)), TooLargeError);

    writeRaw(path, templateWith(R"("version": 1)", R"("version": 2)"));
    EXPECT_EQ(refusalOf(loadSetup(path)), "setup: version 2 is not supported");
}

// Far too big to read in a test's time and memory: the size alone refuses it.
TEST_F(SetupFile, HugeFileIsNotRead) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(qint64(64) * 1024 * 1024 * 1024)); // sparse: no blocks written
    file.close();
    EXPECT_EQ(refusalOf(loadSetup(path)), TooLargeError);
}

} // namespace
