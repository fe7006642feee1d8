// SPDX-License-Identifier: MIT
#pragma once

#include "scpi/instrument_status.h"

namespace dds::scpi {

// A client's way to the instrument's status: what it raises goes to the server's one error
// queue and event status register, and a command error is also noted for the client, whose
// session then ends the message it is running.
class ClientStatus {
public:
    explicit ClientStatus(InstrumentStatus &shared) : shared_(&shared) {}

    // Queues the error and sets the event status bit of its class.
    void raise(Error error);
    InstrumentStatus &shared() const { return *shared_; }

    // Set by a command error; the session reads and clears it after each unit.
    bool commandErrorRaised = false;

private:
    InstrumentStatus *shared_;
};

} // namespace dds::scpi
