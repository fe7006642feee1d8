// SPDX-License-Identifier: MIT
#include "cli/apply_command.h"

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/generator_link.h"
#include "cli/value_checks.h"
#include "setup/setup_file.h"
#include "setup/setup_pages.h"
#include "setup/setup_reader.h"

#include <QFile>
#include <cstdio>

namespace dds::cli {

namespace {

// Turns a setup into checked requests for the generator and sends them. applyRequest collects the
// pages and, if asked, the sweep; whatever is refused on the way is thrown as BadInput while no
// link is open yet. runApply then opens the link, sends the pages and starts the sweep only once
// they have gone through.
std::string pageName(control::Page page) {
    switch (page) {
    case control::Page::Pll:
        return "pll";
    case control::Page::Correction:
        return "correction";
    case control::Page::Presets:
        return "presets";
    default:
        return "manual";
    }
}

// The inputs of the setup's page that gave `page`, which a server's page takes again.
PageInputs inputsOf(const setup::Setup &setup, control::Page page) {
    // The optionals are dereferenced unchecked, so `page` must come from a result that setupPages
    // gave for this same setup.
    switch (page) {
    case control::Page::Pll:
        return *setup.pll;
    case control::Page::Correction:
        return *setup.correction;
    case control::Page::Presets:
        return *setup.presets;
    default: {
        const control::ManualInputs &manual = *setup.manual;
        return control::ManualChange{manual.frequency, manual.unitItem, manual.power,
                                     manual.clockSourceItem, manual.controlItem};
    }
    }
}

// A setup that readSetup gave is whole; this guards a Setup made any other way: the page's
// name before a field name that does not say it ("manual frequency"; "preset 3 power").
[[noreturn]] void refuse(const control::PageResult &result) {
    // Only the manual page gets a prefix here, and only for a refused field; an error without one
    // is named by pageName below.
    const bool manual = result.page == control::Page::Manual;
    if (result.refused)
        throw BadInput("setup: " + std::string(manual ? "manual " : "") +
                       refusalWords(*result.refused));
    throw BadInput("setup: " + pageName(result.page) + ": " + result.error.value_or(""));
}

// Gives a request with either an interval, for the page's own sweep, or a plan, for any other
// kind. The definition is set in both cases.
SweepRequest sweepRequest(const setup::SweepSetup &sweep) {
    SweepRequest request;
    request.definition.what = control::StepSweep{sweep.fields};
    // The page's own sweep is started as the page's Start starts it, as `sweep` does.
    if (!sweep.plan || control::isPageSweep(*sweep.plan)) {
        const control::SweepStartResult started = control::sweepStart(sweep.fields);
        if (started.refused)
            throw BadInput("setup: sweep " + refusalWords(*started.refused));
        // A missing interval counts as a failure even without an error text, which keeps the
        // dereference below valid.
        if (started.error || !started.interval)
            throw BadInput("setup: sweep: " + started.error.value_or("the sweep cannot start"));
        request.interval = *started.interval;
        return request;
    }
    // Replaces the step sweep set at the top, which stands only for the page's own sweep.
    request.definition = *sweep.plan;
    control::SweepPlanResult planned = control::planSweep(*sweep.plan);
    // A plan that was accepted but has an empty cycle is refused too, with a message of its own.
    if (planned.refused || !planned.plan || planned.plan->cycle.empty())
        throw BadInput("setup: sweep plan: " +
                       (planned.refused ? planned.refused->message : "the sweep has no points"));
    request.plan = std::move(planned.plan);
    return request;
}

} // namespace

ApplyRequest applyRequest(const setup::Setup &setup, bool startSweep) {
    auto pages = setup::setupPages(setup);
    if (!pages)
        refuse(pages.error());
    ApplyRequest request;
    for (control::PageResult &result : *pages) {
        // Without a manual page sweepStartAllowed keeps its default, and the check further down
        // refuses only a value equal to false.
        if (result.page == control::Page::Manual)
            request.sweepStartAllowed = result.sweepStartEnabled;
        // Braces evaluate left to right, so result.page is read before result is moved from.
        request.pages.push_back({inputsOf(setup, result.page), std::move(result)});
    }
    // Without the option the sweep is not worked out here, so sweepRequest cannot refuse a setup
    // whose sweep nobody asked to start.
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
    // Both branches above have filled the optional, so this tests the Result inside it: whether
    // the setup could be read.
    if (!*read)
        throw BadInput(read->error());
    return std::move(*read).value();
}

namespace {

// Every page is checked, and the sweep worked out, before the generator is taken.
int runApply(const Invocation &invocation) {
    const bool startSweep = invocation.parser.isSet(QStringLiteral("start-sweep"));
    const setup::Setup setup = readSetupFile(invocation.positionalValues().at(0));
    ApplyRequest request = applyRequest(setup, startSweep);
    auto link = openLink(invocation);
    if (!link)
        return link.error().exitCode;
    // One return serves two cases: a failed send, after which no sweep is started, and a
    // successful send with no sweep to follow.
    if (const LinkOutcome sent = (*link)->send(request.pages); !sent || !request.sweep)
        return exitCodeOf(sent);
    request.sweep->showProgress = !invocation.parser.isSet(QStringLiteral("quiet"));
    return exitCodeOf((*link)->sweep(*request.sweep));
}

} // namespace

// The option names listed here are the ones runApply asks the parser for, and its FILE is the
// first positional value, so change both places together.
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
