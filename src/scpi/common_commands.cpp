// SPDX-License-Identifier: MIT
#include "scpi/dispatcher.h"
#include "scpi/response_text.h"
#include "scpi/status_answer.h"

#include <string>

namespace dds::scpi {

namespace {

// The SCPI version this command set follows.
constexpr std::string_view ScpiVersion = "1999.0";
// Identity: maker and model; the serial when no generator is held.
constexpr std::string_view OwnMaker = "dds-panel";
constexpr std::string_view OwnModel = "DDS generator";
constexpr std::string_view NoSerial = "0";

constexpr int MaxRegister = 255;

// A field of *IDN?: printable, and free of the separators of the response.
std::string identityField(std::string_view text, std::string_view fallback) {
    std::string field;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        field += (byte < 0x20 || byte >= 0x7F || c == ',' || c == ';') ? ' ' : c;
    }
    if (field.find_first_not_of(' ') == std::string::npos)
        return std::string(fallback);
    return field;
}

} // namespace

// The server is the instrument a client sees: its own maker and model, with the serial
// of the generator it holds.
std::string Dispatcher::identity() const {
    const auto held = instrument_.heldGenerator();
    const std::string serial = held ? identityField(held->serial, NoSerial) : std::string(NoSerial);
    return std::string(OwnMaker) + "," + std::string(OwnModel) + "," + serial + "," + version_;
}

// Every field of the last status report, in the one form a status crosses the network.
std::string Dispatcher::statusText(ClientStatus &client) const {
    const auto status = reading(client);
    if (!status)
        return {};
    return statusAnswer(*status);
}

Outcome Dispatcher::runCommon(Command command, bool query, Arguments &args, ClientStatus &client) {
    Outcome outcome;
    // The error queue and the registers are the server's, whichever client asks.
    InstrumentStatus &status = client.shared();
    // *ESE, *SRE and the setups take their value; every other command and query takes nothing.
    const bool takesValue =
        !query && (command == Command::Ese || command == Command::Sre || command == Command::Sav ||
                   command == Command::Rcl || command == Command::MemoryStoreState ||
                   command == Command::MemoryLoadState);
    if (!args.expect(takesValue ? 1 : 0))
        return outcome;
    const auto setRegister = [&](std::uint8_t &target) {
        const auto value = args.integer(0);
        if (!value)
            return;
        if (*value < 0 || *value > MaxRegister)
            client.raise({error::DataOutOfRange, std::to_string(*value) + " not in 0 to 255"});
        else
            target = static_cast<std::uint8_t>(*value);
    };
    switch (command) {
    case Command::Cls:
        status.clear();
        break;
    case Command::Ese:
        if (query)
            outcome.response = std::to_string(status.eventEnable);
        else
            setRegister(status.eventEnable);
        break;
    case Command::Esr:
        outcome.response = std::to_string(status.eventStatus);
        status.eventStatus = 0;
        break;
    case Command::Idn:
        outcome.response = identity();
        break;
    case Command::Opc:
        outcome.waitForOperations = true;
        if (query)
            outcome.response = "1";
        else
            outcome.setsOperationComplete = true;
        break;
    case Command::Rst:
        // Back to the window's initial settings; nothing is sent until the next set. Saved
        // setups stay.
        instrument_.stopSweep();
        pages_ = PageSettings{};
        break;
    case Command::Sav:
    case Command::MemoryStoreState:
        if (const auto name = stateName(command, args, client))
            storeState(*name, client);
        break;
    case Command::Rcl:
    case Command::MemoryLoadState:
        if (const auto name = stateName(command, args, client))
            recallState(*name, client);
        break;
    case Command::Sre:
        if (query)
            outcome.response = std::to_string(status.serviceEnable);
        else
            setRegister(status.serviceEnable);
        break;
    case Command::Stb:
        outcome.response = std::to_string(status.statusByte());
        break;
    case Command::Tst:
        outcome.response = "0";
        break;
    case Command::Wai:
        outcome.waitForOperations = true;
        break;
    case Command::SystemError:
        outcome.response = errorResponse(status.errors.pop());
        break;
    case Command::SystemErrorCount:
        outcome.response = std::to_string(status.errors.size());
        break;
    case Command::SystemVersion:
        outcome.response = std::string(ScpiVersion);
        break;
    case Command::SystemRemote:
    case Command::SystemLocal: {
        control::ManualChange change = pages_.manual;
        change.controlItem = command == Command::SystemRemote ? control::SoftwareControl
                                                              : control::FrontPanelControl;
        manual(change, client);
        break;
    }
    case Command::SystemStatus:
        if (auto text = statusText(client); !text.empty())
            outcome.response = std::move(text);
        break;
    default:
        break;
    }
    return outcome;
}

} // namespace dds::scpi
