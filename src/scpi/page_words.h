// SPDX-License-Identifier: MIT
#pragma once

#include "control/refusal.h"
#include "scpi/client_status.h"

#include <optional>
#include <string>
#include <string_view>

namespace dds::scpi {

// How the page commands word values and refusals to a client.

// MHz to Hz, ms to s: the units queries answer in.
inline constexpr int MegahertzToHertz = 6;
inline constexpr int MillisecondsToSeconds = -3;

// The value of a field in another unit, with '.': for queries and error details.
std::string inUnit(std::string_view fieldText, int shift);

// Raises the error of a Set the page refused or could not finish, and says whether it did:
// -224 with the page's own message for a value that is not a whole number, -222 for one
// outside its field's range. `field` renames the refused field where SCPI has its own word.
bool raiseRefusal(const std::optional<control::Refusal> &refused,
                  const std::optional<std::string> &pageError, ClientStatus &client,
                  std::string_view field = {});

} // namespace dds::scpi
