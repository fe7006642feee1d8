// SPDX-License-Identifier: MIT
// `dds-ctl response --connect` in process against a `dds-ctl serve` child. A program of its
// own, outside the ThreadSanitizer run: once QProcess has started the child, the sanitizer
// reports a race on a job the run's reading thread takes under its mutex, which no run
// without a child shows; it does not follow how Qt starts a process.
#include "cli/exit_codes.h"
#include "cli/remote_link.h"
#include "cli/remote_target.h"
#include "cli/response_command.h"
#include "response_cases.h"
#include "support/control_cases.h"
#include "support/fake_detector.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>

namespace {

using dds::cli::ResponseArguments;
using dds::test::FakeDetector;
using dds::test::SeenOutput;
using response_cases::bandPass;
using response_cases::lines;
using response_cases::millihertzOf;
using response_cases::readAll;
using response_cases::sweepPlanReports;

// `dds-ctl serve --simulate` on a free loopback port, its wire log in a file, until the test
// ends (Ctrl-C, as a user stops it).
class ServeProcess {
public:
    explicit ServeProcess(QString log) : log_(std::move(log)) {
        process_.start(QStringLiteral(DDS_CTL_PATH),
                       {"--simulate", "--wire-log", log_, "serve", "--port", "0"});
        EXPECT_TRUE(process_.waitForStarted());
        QElapsedTimer clock;
        clock.start();
        QByteArray said;
        while (!said.contains('\n') && clock.elapsed() < 10'000) {
            process_.waitForReadyRead(100);
            said += process_.readAllStandardError();
        }
        const QRegularExpressionMatch match =
            QRegularExpression(" port (\\d+) ").match(QString::fromUtf8(said));
        EXPECT_TRUE(match.hasMatch()) << said.toStdString();
        address_ = "127.0.0.1:" + match.captured(1);
    }
    ~ServeProcess() {
        ::kill(static_cast<pid_t>(process_.processId()), SIGINT);
        if (!process_.waitForFinished(10'000))
            process_.kill();
    }
    const QString &address() const { return address_; }

    // What the server's generator received, status requests left out, from its log, as hex
    // lines.
    std::vector<std::string> outputs() const {
        std::vector<std::string> found;
        for (const std::string &line : lines(readAll(log_))) {
            const std::size_t at = line.find(" > ");
            if (at != std::string::npos && line.substr(at + 3) != "00 00 00 00 00 00 00 00 00")
                found.push_back(line.substr(at + 3));
        }
        return found;
    }

private:
    QString log_;
    QProcess process_;
    QString address_;
};

// --connect: the same points reach the server's generator, each before it is read, and
// nothing else but the status poll.
TEST(ResponseRemote, ThePlansReportsThroughAServer) {
    QTemporaryDir dir;
    const ServeProcess server(dir.path() + "/serve.log");
    auto link = dds::cli::openRemoteLink(dds::cli::remoteTarget(server.address()),
                                         QStringLiteral("response"));
    ASSERT_TRUE(link);
    const auto seen = [&server]() -> std::optional<SeenOutput> {
        const std::vector<std::string> outputs = server.outputs();
        if (outputs.empty())
            return std::nullopt;
        return SeenOutput{millihertzOf(outputs.back()), {}};
    };
    auto detector = std::make_unique<FakeDetector>(seen, bandPass);
    const auto record = detector->record();
    const ResponseArguments given{.positional = {"1", "100"},
                                  .points = "5",
                                  .log = true,
                                  .power = "0",
                                  .meter = "fake://detector",
                                  .settle = "0",
                                  .csv = (dir.path() + "/run.csv").toStdString()};
    const dds::cli::ResponseRequest request = dds::cli::parseResponse(given);
    ASSERT_EQ(dds::cli::measureResponse(**link, request, std::move(detector)), dds::cli::ExitOk);

    EXPECT_EQ(server.outputs(), control_cases::hex(sweepPlanReports()));
    ASSERT_EQ(record->reads.size(), request.plan.size());
    for (std::size_t i = 0; i < request.plan.size(); ++i) {
        ASSERT_TRUE(record->reads[i].seen);
        EXPECT_EQ(record->reads[i].seen->millihertz, request.plan[i].millihertz) << i;
    }
    EXPECT_EQ(lines(readAll(dir.path() + "/run.csv")).size(), 6u);
}

} // namespace
