// SPDX-License-Identifier: MIT
#include "scpi/client_session.h"

#include "scpi/command_table.h"

#include <utility>

namespace dds::scpi {

// Runs one client's messages in order through the dispatcher and sends the responses of each
// message as a single line. receive() queues the text, runPending() parses it, step() runs units
// until one has to wait, and finishMessage() raises the parser's error, answers and waits for the
// reports sent. Each wait ends in writesDone(), which releases what was held back and lets the
// loop go on.
ClientSession::ClientSession(Dispatcher &dispatcher, Output output)
    : dispatcher_(dispatcher), output_(std::move(output)), status_(dispatcher.status()) {}

// Each notice holds its own share of this flag, so one that arrives after the session is gone
// reads false and does not touch it.
ClientSession::~ClientSession() {
    *alive_ = false;
}

void ClientSession::receive(std::string_view message) {
    pending_.emplace_back(message);
    // A message received while the loop is running stays queued and is picked up by that loop, so
    // messages never nest.
    if (!waiting_ && !running_)
        runPending();
}

void ClientSession::runPending() {
    running_ = true;
    while (!waiting_) {
        if (!inMessage_) {
            if (pending_.empty())
                break;
            ParsedMessage parsed = parseMessage(pending_.front());
            pending_.pop_front();
            units_ = std::move(parsed.units);
            parseError_ = std::move(parsed.error);
            next_ = 0;
            inMessage_ = true;
        }
        step();
    }
    running_ = false;
}

void ClientSession::step() {
    while (!waiting_ && next_ < units_.size()) {
        const ProgramUnit &unit = units_[next_++];
        const auto match = findCommand(unit);
        if (!match) {
            status_.raise({error::UndefinedHeader, unit.header});
            // A command error ends the message; the parser's error lay further on.
            next_ = units_.size();
            parseError_.reset();
            break;
        }
        Outcome outcome = dispatcher_.run(unit, *match, status_);
        if (outcome.waitForStatus) {
            --next_; // run again once the report is here
            waitForStatus();
            continue;
        }
        if (outcome.endsMessage) {
            next_ = units_.size();
            parseError_.reset();
            break;
        }
        messageSent_ = messageSent_ || outcome.sent;
        if (outcome.waitForOperations) {
            held_ = std::move(outcome);
            waitForOperations();
            continue; // the notice may have come at once
        }
        if (outcome.response)
            responses_.push_back(std::move(*outcome.response));
    }
    if (!waiting_)
        finishMessage();
}

void ClientSession::finishMessage() {
    // The units ahead of the faulty text have run by now, so their errors are queued before the
    // parser's.
    if (parseError_) {
        status_.raise(std::move(*parseError_));
        parseError_.reset();
    }
    units_.clear();
    next_ = 0;
    inMessage_ = false;
    if (!responses_.empty()) {
        std::string response;
        for (const std::string &part : responses_)
            response += (response.empty() ? "" : ";") + part;
        responses_.clear();
        output_(response + "\n");
    }
    if (messageSent_) {
        messageSent_ = false;
        // Emptied so that the end of this wait adds no response and sets no operation complete
        // bit.
        held_ = {};
        waitForWrites();
    }
}

void ClientSession::waitForWrites() {
    // Set before the notice is registered: the notice may come within the call, and writesDone()
    // has to find a wait to end.
    waiting_ = true;
    dispatcher_.instrument().whenWritten([this, alive = alive_](std::optional<Error> notWritten) {
        if (*alive)
            writesDone(std::move(notWritten));
    });
}

void ClientSession::waitForOperations() {
    waiting_ = true;
    dispatcher_.instrument().whenOperationsComplete(
        [this, alive = alive_](std::optional<Error> notWritten) {
            if (*alive)
                writesDone(std::move(notWritten));
        });
}

void ClientSession::waitForStatus() {
    waiting_ = true;
    held_ = {};
    dispatcher_.instrument().whenStatusSettled([this, alive = alive_] {
        if (*alive)
            writesDone();
    });
}

void ClientSession::writesDone(std::optional<Error> notWritten) {
    if (notWritten)
        status_.raise(std::move(*notWritten));
    if (!waiting_)
        return;
    waiting_ = false;
    if (held_.setsOperationComplete)
        status_.shared().eventStatus |= event_status::OperationComplete;
    if (held_.response)
        responses_.push_back(std::move(*held_.response));
    held_ = {};
    if (running_)
        return; // runPending() goes on from here
    // This may run into another wait, in which case the session is not idle yet and onIdle is left
    // for that wait's end.
    runPending();
    if (!waiting_ && onIdle)
        onIdle();
}

} // namespace dds::scpi
