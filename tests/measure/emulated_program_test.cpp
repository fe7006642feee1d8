// SPDX-License-Identifier: MIT
// dds-emulated-detector as a process test runs it: it prints the URL to open, follows the
// wire log a program writes, and ends when its standard input closes.
#include "cable_fixture.h"

#include "measure/detector.h"
#include "protocol/report_codec.h"
#include "support/wire_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs the emulator as a child process and measures through it with a real detector. The test
// writes output reports to a log file, the child turns them into levels behind its filter, and the
// detector reads these back over the URL the child printed. EmulatorProcess owns the pipes and the
// child, and its first line must be read before a detector can be opened.
extern char **environ;

namespace {

constexpr std::int64_t MillihertzPerHertz = 1000;

// The program with a pipe to its standard input and one from its standard output.
class EmulatorProcess {
public:
    // If a pipe can't be made, the members keep their defaults, and firstLine() returns an empty
    // string.
    explicit EmulatorProcess(std::vector<std::string> arguments) {
        int in[2];
        int out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        // Without this the child would hold the write end of its own standard input and never see
        // it close.
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        arguments.insert(arguments.begin(), DDS_EMULATED_DETECTOR);
        // These pointers lead into the strings of arguments, which must stay unchanged until the
        // spawn returns.
        std::vector<char *> argv;
        for (std::string &argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        // The child inherits this process's environment. On failure pid_ is reset, so the
        // destructor has nothing to wait for.
        if (posix_spawn(&pid_, DDS_EMULATED_DETECTOR, &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        stdin_ = in[1];
        stdout_ = ::fdopen(out[0], "r");
    }

    // Standard input closes before the wait, because its closing is what ends the child; the other
    // order could block forever.
    ~EmulatorProcess() {
        if (stdin_ >= 0)
            ::close(stdin_);
        if (pid_ > 0)
            ::waitpid(pid_, &status_, 0);
        if (stdout_)
            std::fclose(stdout_);
    }

    // Blocks until a line arrives or the child's output ends; the latter gives an empty string.
    std::string firstLine() {
        char line[256] = {};
        if (!stdout_ || !std::fgets(line, sizeof line, stdout_))
            return {};
        std::string text(line);
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }

    // Closes its standard input and waits for it; its exit status.
    int finish() {
        ::close(stdin_);
        // Marks the descriptor as closed, as pid_ below marks the child as reaped, so the
        // destructor repeats neither.
        stdin_ = -1;
        ::waitpid(pid_, &status_, 0);
        pid_ = -1;
        // A child killed by a signal has no exit status and gives -1.
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
    }

private:
    pid_t pid_ = -1;
    int stdin_ = -1;
    std::FILE *stdout_ = nullptr;
    int status_ = 0;
};

// The cast comes before the multiplication because 10 MHz is already 10000000000 mHz, beyond 32
// bits. The flush makes the line visible to the child before the next reading.
void logOutput(std::ofstream &log, double hertz, std::int32_t microwatts) {
    const auto report = dds::protocol::encodeCommand(
        dds::protocol::CMD_OUTPUT, static_cast<std::int64_t>(hertz) * MillihertzPerHertz,
        microwatts);
    log << "1 > " << dds::test::hexText(report) << "\n" << std::flush;
}

class EmulatedProgram : public testing::TestWithParam<std::string> {};

TEST_P(EmulatedProgram, FollowsTheWireLogThroughItsFilter) {
    const auto path =
        std::filesystem::path(testing::TempDir()) / ("program-" + GetParam() + ".log");
    std::ofstream log(path);
    EmulatorProcess process({"--kind", GetParam(), "--wire-log", path.string(), "--dut",
                             "bandpass:10e6:1e6:2", "--noise", "0.05", "--until-stdin-closes"});
    const std::string url = process.firstLine();
    ASSERT_FALSE(url.empty());
    auto detector = dds::measure::openDetector(url);
    ASSERT_TRUE(detector.ok()) << detector.error();

    // Must describe the same filter as the --dut argument above.
    const dds::test::DeviceUnderTest filter = dds::test::testFilter();
    for (const double hertz : {9.6e6, 10e6, 10.3e6}) {
        // 1000 µW is 1 mW, so the expected level is the filter's response alone.
        logOutput(log, hertz, 1000); // 0 dBm
        ASSERT_TRUE((*detector)->tune(hertz).ok());
        const dds::Result<double> level = (*detector)->read();
        ASSERT_TRUE(level.ok()) << level.error();
        EXPECT_NEAR(*level, filter.responseDb(hertz), dds::test::NoiseTolerance) << hertz;
    }
    detector->reset();
    EXPECT_EQ(process.finish(), 0);
}

// The kind also names the case and its log file, which keeps the three logs apart.
INSTANTIATE_TEST_SUITE_P(Kinds, EmulatedProgram, testing::Values("scpi", "usbtmc", "tinysa"),
                         [](const auto &info) { return info.param; });

TEST(EmulatedProgramOptions, AreCheckedWithUsage) {
    EmulatorProcess process({"--kind", "scpi", "--fault", "sometimes"});
    // A bad option value leaves standard output empty and ends the program with status 2.
    EXPECT_EQ(process.firstLine(), "");
    EXPECT_EQ(process.finish(), 2);
}

} // namespace
