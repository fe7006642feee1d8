// SPDX-License-Identifier: MIT
#pragma once

#include "fake_instrument.h"
#include "scpi/client_session.h"
#include "scpi/dispatcher.h"

#include <string>
#include <vector>

namespace scpi_test {

// One client on a fake instrument; responses are collected in order.
struct SessionHarness {
    FakeInstrument instrument;
    dds::scpi::Dispatcher dispatcher{instrument, "1.0.0"};
    std::vector<std::string> output;
    dds::scpi::ClientSession session{dispatcher,
                                     [this](const std::string &r) { output.push_back(r); }};

    // Runs a message; returns what it answered, without the terminator ("" for nothing).
    std::string send(const std::string &message) {
        output.clear();
        session.receive(message);
        std::string all;
        for (const std::string &r : output)
            all += r.substr(0, r.size() - 1);
        return all;
    }

    // Reads the error queue to its end: the numbers, oldest first.
    std::vector<int> errors() {
        std::vector<int> codes;
        for (;;) {
            const std::string answer = send("SYST:ERR?");
            const int code = std::stoi(answer);
            if (code == 0)
                return codes;
            codes.push_back(code);
        }
    }

    // Reads one error with its text.
    std::string nextError() { return send("SYST:ERR?"); }
};

} // namespace scpi_test
