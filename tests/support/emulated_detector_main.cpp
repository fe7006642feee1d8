// SPDX-License-Identifier: MIT
// dds-emulated-detector: an emulated power meter or tinySA for process tests of dds-ctl. It
// follows the program's wire log as a real detector follows its cable, prints the URL to
// open on its first line, and runs until SIGTERM or SIGINT (or, with --until-stdin-closes,
// until its standard input closes).
#include "support/emulated_power_meter.h"
#include "support/emulated_tinysa.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <pthread.h>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>

namespace {

// Runs one emulated detector as a process of its own. The options fill a cable and a fault plan,
// which go into a power meter or a tinySA; the instrument then answers on its own thread while the
// main thread waits for a signal. The URL is printed only once the endpoint has started, so a test
// that has read it can connect. Bad usage exits with 2, an endpoint that cannot start with
// EXIT_FAILURE.
constexpr int UsageExit = 2;

// Goes to stderr, which leaves standard output to the URL alone.
int usage(const std::string &why) {
    std::fprintf(stderr,
                 "dds-emulated-detector: %s\n"
                 "usage: dds-emulated-detector --kind scpi|usbtmc|tinysa [--wire-log FILE]\n"
                 "       [--dut through:LOSS_DB|bandpass:CENTRE_HZ:BANDWIDTH_HZ:LOSS_DB[:ORDER]]\n"
                 "       [--noise DB] [--seed N] [--fault none|garbage|silent|close|error[:N]]\n"
                 "       [--port N] [--until-stdin-closes]\n",
                 why.c_str());
    return UsageExit;
}

} // namespace

int main(int argc, char **argv) {
    using namespace dds::test;
    std::string kind;
    std::string wireLog;
    EmulatedCable::Options cable;
    FaultPlan fault;
    unsigned long port = 0;
    bool untilStdinCloses = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--until-stdin-closes") {
            untilStdinCloses = true;
            continue;
        }
        // The one option without a value has been dealt with above, so from here a missing
        // argument is an error.
        if (i + 1 >= argc)
            return usage("no value after " + std::string(option));
        const std::string value = argv[++i];
        if (option == "--kind") {
            kind = value;
        } else if (option == "--wire-log") {
            wireLog = value;
        } else if (option == "--dut") {
            auto device = parseDeviceUnderTest(value);
            if (!device)
                return usage(device.error());
            cable.device = *device;
        } else if (option == "--noise") {
            cable.noiseDb = std::strtod(value.c_str(), nullptr);
        } else if (option == "--seed") {
            cable.seed = static_cast<unsigned>(std::strtoul(value.c_str(), nullptr, 10));
        } else if (option == "--fault") {
            auto plan = parseFaultPlan(value);
            if (!plan)
                return usage(plan.error());
            fault = *plan;
        } else if (option == "--port") {
            port = std::strtoul(value.c_str(), nullptr, 10);
        } else {
            return usage("unknown option " + std::string(option));
        }
    }
    // Done after the loop so that the order of the options does not matter. Without a log the
    // source stays empty, the cable has no output and readings sit at the floor plus noise.
    if (!wireLog.empty())
        cable.source = wireLogSource(wireLog);

    // Signals are taken by sigwait below, on this thread only.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    // Must come before the endpoint starts its thread: a new thread inherits the mask, and one
    // that left SIGTERM unblocked could take the signal and end the process before stop() runs.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    std::unique_ptr<EmulatedEndpoint> endpoint;
    std::string url;
    dds::Outcome<> started = dds::Done{};
    if (kind == "scpi" || kind == "usbtmc") {
        auto meter =
            std::make_unique<EmulatedPowerMeter>(EmulatedPowerMeter::Options{cable, fault});
        started =
            kind == "scpi" ? meter->startTcp(static_cast<std::uint16_t>(port)) : meter->startPty();
        // Read after the start, because the free port or the terminal's path is known only then,
        // and before the meter is moved away.
        url = meter->url();
        endpoint = std::move(meter);
    } else if (kind == "tinysa") {
        auto tinySa = std::make_unique<EmulatedTinySa>(EmulatedTinySa::Options{cable, fault});
        started = tinySa->startPty();
        url = tinySa->url();
        endpoint = std::move(tinySa);
    } else {
        return usage("--kind must be scpi, usbtmc or tinysa");
    }
    if (!started) {
        std::fprintf(stderr, "dds-emulated-detector: %s\n", started.error().c_str());
        return EXIT_FAILURE;
    }
    std::printf("%s\n", url.c_str());
    // Standard output to a pipe is buffered in full, so without the flush a waiting test would not
    // see the URL.
    std::fflush(stdout);

    // The end of standard input is turned into SIGTERM, so both ways of ending pass through the
    // sigwait below. The thread is detached because it may still be blocked in read when main
    // returns.
    if (untilStdinCloses)
        std::thread([] {
            char byte;
            while (::read(STDIN_FILENO, &byte, 1) > 0) {
            }
            ::kill(::getpid(), SIGTERM);
        }).detach();
    int received = 0;
    sigwait(&signals, &received);
    // Joins the endpoint's thread before the objects it uses go away.
    endpoint->stop();
    return EXIT_SUCCESS;
}
