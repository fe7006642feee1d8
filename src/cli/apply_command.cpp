// SPDX-License-Identifier: MIT
#include "cli/apply_command.h"

#include "cli/command_generator.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/remote_messages.h"
#include "cli/remote_run.h"
#include "cli/remote_target.h"
#include "cli/value_checks.h"
#include "control/correction_page.h"
#include "control/manual_page.h"
#include "control/pll_page.h"
#include "control/presets_page.h"
#include "entry/number_text.h"
#include "setup/setup_file.h"
#include "setup/setup_reader.h"

#include <QFile>
#include <cstdio>
#include <type_traits>
#include <variant>

namespace dds::cli {

namespace {

// A setup that readSetup gave is whole; this guards a Setup made any other way. `fields`
// names the page before a field name that does not ("manual frequency"; "preset 3 power").
void requireWhole(const std::string &page, const std::string &fields,
                  const control::PageResult &result) {
    if (result.refused)
        throw BadInput("setup: " + fields + refusalWords(*result.refused));
    if (result.error)
        throw BadInput("setup: " + page + ": " + *result.error);
}

SweepRequest sweepRequest(const setup::SweepSetup &sweep) {
    SweepRequest request;
    request.inputs = sweep.fields;
    // The page's own sweep is started as the page's Start starts it, as `sweep` does.
    if (!sweep.plan || control::isPageSweep(*sweep.plan)) {
        const control::SweepStartResult started = control::sweepStart(sweep.fields);
        if (started.refused)
            throw BadInput("setup: sweep " + refusalWords(*started.refused));
        if (started.error || !started.interval)
            throw BadInput("setup: sweep: " + started.error.value_or("the sweep cannot start"));
        request.interval = *started.interval;
        return request;
    }
    control::SweepPlanResult planned = control::planSweep(*sweep.plan);
    if (planned.refused || !planned.plan || planned.plan->cycle.empty())
        throw BadInput("setup: sweep plan: " +
                       (planned.refused ? planned.refused->message : "the sweep has no points"));
    request.plan = std::move(planned.plan);
    return request;
}

} // namespace

ApplyRequest applyRequest(const setup::Setup &setup, bool startSweep) {
    ApplyRequest request;
    const auto add = [&request](const std::string &page, const std::string &fields,
                                control::PageResult result) {
        requireWhole(page, fields, result);
        request.pages.push_back(std::move(result));
    };
    if (setup.pll)
        add("pll", "", control::pllSet(*setup.pll));
    if (setup.correction)
        add("correction", "", control::correctionSet(*setup.correction));
    if (setup.presets)
        add("presets", "", control::presetsSet(*setup.presets));
    if (setup.manual) {
        const control::ManualResult manual = control::manualSet(*setup.manual);
        request.sweepStartAllowed = manual.sweepStartEnabled;
        add("manual", "manual ", manual);
    }
    if (!startSweep)
        return request;
    if (!setup.sweep)
        throw BadInput("--start-sweep: the setup has no sweep page");
    // The window's Start is disabled then, and the SCPI server refuses it likewise.
    if (request.sweepStartAllowed == false)
        throw BadInput("--start-sweep: the setup's manual page gives control to the generator's "
                       "front panel, under which the sweep does not start");
    request.sweep = sweepRequest(*setup.sweep);
    return request;
}

setup::Setup readSetupFile(const std::string &name) {
    std::optional<dds::Result<setup::Setup>> read;
    if (name == "-") {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly))
            throw BadInput("setup: cannot read standard input: " + in.errorString().toStdString());
        // One byte more than allowed, so that readSetup refuses a longer input unread.
        const QByteArray bytes = in.read(static_cast<qint64>(setup::MaxSetupBytes) + 1);
        read = setup::readSetup(std::string_view(bytes.constData(), bytes.size()));
    } else {
        read = setup::loadSetup(QString::fromStdString(name));
    }
    if (!*read)
        throw BadInput(read->error());
    return std::move(*read).value();
}

namespace {

// Every page is checked, and the sweep worked out, before the generator is taken.
int runApply(const Invocation &invocation) {
    const bool startSweep = invocation.parser.isSet(QStringLiteral("start-sweep"));
    const setup::Setup setup = readSetupFile(invocation.positionalValues().at(0));
    const ApplyRequest request = applyRequest(setup, startSweep);
    if (const std::optional<RemoteTarget> remote = remoteTarget(invocation)) {
        if (startSweep)
            throw BadInput("--start-sweep does not work with --connect");
        return runRemotePages(*remote, invocation.command, setupMessages(setup));
    }

    int exitCode = ExitOk;
    const std::unique_ptr<generator::Generator> generator = takeGenerator(invocation, &exitCode);
    if (!generator)
        return exitCode;
    // Each page keeps its rule about the sweep and the status poll, and the Manual page
    // whether Start is allowed after it.
    for (const control::PageResult &page : request.pages)
        generator->apply(page);
    if (!request.sweep)
        return finishWhenWritten(*generator);
    return runSweepRequest(*generator, *request.sweep,
                           !invocation.parser.isSet(QStringLiteral("quiet")));
}

} // namespace

CommandSpec applyCommand() {
    return {
        QStringLiteral("apply"),
        QStringLiteral("Send the settings of a setup file (as the window saves them)."),
        QStringLiteral(
            "Checks every page of the setup file first and sends nothing if a value is refused. "
            "Then sends each page the file holds as that page's Set does, in this order: PLL, "
            "power correction, presets, manual; a page the file leaves out is not sent. The "
            "sweep page is started only with --start-sweep, after the pages: the page's own "
            "sweep runs until Ctrl-C, a sweep plan with runs to its end. 'dds-ctl "
            "setup-template' prints a file to start from.\n"
            "Example: dds-ctl apply bench.json --start-sweep"),
        {
            {QStringLiteral("FILE"),
             QStringLiteral("The setup file (JSON, 'format': 'dds-panel setup'); '-': standard "
                            "input."),
             {}},
        },
        1,
        1,
        {
            {QStringLiteral("start-sweep"),
             QStringLiteral("After the pages, start the setup's sweep.")},
            {QStringLiteral("quiet"), QStringLiteral("No sweep progress line on the terminal.")},
        },
        runApply,
        true,
    };
}

} // namespace dds::cli
