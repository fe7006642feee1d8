// SPDX-License-Identifier: MIT
#include "scpi/client_status.h"

#include <utility>

namespace dds::scpi {

// Reads the code before the error is moved into the shared status.
void ClientStatus::raise(Error error) {
    commandErrorRaised = commandErrorRaised || isCommandError(error.code);
    shared_->raise(std::move(error));
}

} // namespace dds::scpi
