// SPDX-License-Identifier: MIT
#pragma once

#include "scpi/client_status.h"
#include "scpi/dispatcher.h"
#include "scpi/program_message.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dds::scpi {

// One client of the server: the message it is running, with the server's error queue and
// status registers, which all its clients share. Messages run one at a time, in the order received.
// *OPC?, *OPC and *WAI hold the rest of their message (and the client's later messages) until the
// operations under way are complete: a sweep with a number of runs has ended and every report
// submitted so far has been written; the front end then feeds nothing while busy() and resumes on
// idle. A message that sent reports holds the next one the same way, so a client can never queue
// more for the generator than it takes: it is slowed to the generator's pace instead. A
// command that needs the generator's first status report, just after the generator was
// taken, is held the same way until the report is here (or no longer expected).
class ClientSession {
public:
    // Sends one response message, terminator included.
    using Output = std::function<void(const std::string &response)>;

    ClientSession(Dispatcher &dispatcher, Output output);
    ~ClientSession();
    ClientSession(const ClientSession &) = delete;
    ClientSession &operator=(const ClientSession &) = delete;

    // Runs one message (a line without its terminator), or keeps it until the wait under
    // way has ended.
    void receive(std::string_view message);
    // An error found outside the parser (a line too long, a response thrown away).
    void raise(Error error) { status_.raise(std::move(error)); }
    // Waiting for reports to be written; the rest of the message runs once they are.
    bool busy() const { return waiting_; }
    // Called when a wait ends and the message has run to its end.
    std::function<void()> onIdle;

    const InstrumentStatus &status() const { return status_.shared(); }

private:
    void runPending();
    // Runs the units of the message until one waits or the message ends.
    void step();
    void finishMessage();
    void waitForWrites();
    // *OPC?, *OPC, *WAI: until the instrument's operations are complete.
    void waitForOperations();
    // Until the generator's first status report is here or no longer expected.
    void waitForStatus();
    // A report not written is queued as an error before anything the wait held back answers.
    void writesDone(std::optional<Error> notWritten = std::nullopt);

    Dispatcher &dispatcher_;
    Output output_;
    ClientStatus status_;

    std::deque<std::string> pending_;
    // The message being run.
    bool inMessage_ = false;
    std::vector<ProgramUnit> units_;
    std::size_t next_ = 0;
    std::optional<Error> parseError_;
    std::vector<std::string> responses_;
    bool messageSent_ = false;

    bool waiting_ = false;
    bool running_ = false; // inside runPending(): a wait that ends at once is picked up there
    Outcome held_;         // what the wait holds back
    // Tells a late notice of written reports that this session has gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace dds::scpi
