// SPDX-License-Identifier: MIT
#include "scpi/dispatcher.h"
#include "scpi/response_text.h"
#include "scpi/status_answer.h"

#include <array>
#include <cstdint>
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

// The server is the instrument a client sees: its own maker and model, with the serial
// of the generator it holds.
std::string identity(const Dispatcher &server) {
    const auto held = server.instrument().heldGenerator();
    const std::string serial = held ? identityField(held->serial, NoSerial) : std::string(NoSerial);
    return std::string(OwnMaker) + "," + std::string(OwnModel) + "," + serial + "," +
           server.version();
}

// Every field of the last status report, in the one form a status crosses the network.
std::string statusText(Dispatcher &server, ClientStatus &client) {
    const auto status = server.reading(client);
    if (!status)
        return {};
    return statusAnswer(*status);
}

// *ESE and *SRE: a register's new value, 0 to 255.
void setRegister(Call &call, std::uint8_t &target) {
    if (!call.args.expect(1))
        return;
    const auto value = call.args.integer(0);
    if (!value)
        return;
    if (*value < 0 || *value > MaxRegister)
        call.client.raise({error::DataOutOfRange, std::to_string(*value) + " not in 0 to 255"});
    else
        target = static_cast<std::uint8_t>(*value);
}

// The error queue and the registers are the server's, whichever client asks.
InstrumentStatus &shared(Call &call) {
    return call.client.shared();
}

// A common command or SYSTem set without parameters.
template <void (*Run)(Call &)> void bare(Call &call) {
    if (call.args.expect(0))
        Run(call);
}

void clear(Call &call) {
    shared(call).clear();
}

void setEventEnable(Call &call) {
    setRegister(call, shared(call).eventEnable);
}

std::optional<std::string> eventEnable(Call &call) {
    return std::to_string(shared(call).eventEnable);
}

std::optional<std::string> eventStatus(Call &call) {
    InstrumentStatus &status = shared(call);
    const std::uint8_t value = status.eventStatus;
    status.eventStatus = 0;
    return std::to_string(value);
}

std::optional<std::string> identify(Call &call) {
    return identity(call.server);
}

void setOperationComplete(Call &call) {
    call.outcome.waitForOperations = true;
    call.outcome.setsOperationComplete = true;
}

std::optional<std::string> operationComplete(Call &call) {
    call.outcome.waitForOperations = true;
    return "1";
}

// Back to the window's initial settings; nothing is sent until the next set. Saved setups
// stay.
void reset(Call &call) {
    call.server.instrument().stopSweep();
    call.server.pages() = PageSettings{};
}

void setServiceEnable(Call &call) {
    setRegister(call, shared(call).serviceEnable);
}

std::optional<std::string> serviceEnable(Call &call) {
    return std::to_string(shared(call).serviceEnable);
}

std::optional<std::string> statusByte(Call &call) {
    return std::to_string(shared(call).statusByte());
}

std::optional<std::string> selfTest(Call &) {
    return "0";
}

void wait(Call &call) {
    call.outcome.waitForOperations = true;
}

std::optional<std::string> nextError(Call &call) {
    return errorResponse(shared(call).errors.pop());
}

std::optional<std::string> errorCount(Call &call) {
    return std::to_string(shared(call).errors.size());
}

std::optional<std::string> scpiVersion(Call &) {
    return std::string(ScpiVersion);
}

// SYSTem:REMote and LOCal: the Manual page's Set with its control mode.
template <int ControlItem> void controlMode(Call &call) {
    control::ManualChange change = call.server.pages().manual;
    change.controlItem = ControlItem;
    call.server.manual(change, call.client);
}

std::optional<std::string> generatorStatus(Call &call) {
    if (auto text = statusText(call.server, call.client); !text.empty())
        return text;
    return std::nullopt;
}

constexpr std::array Rows{
    CommandRow{"*CLS", bare<clear>, nullptr},
    CommandRow{"*ESE", setEventEnable, eventEnable},
    CommandRow{"*ESR", nullptr, eventStatus},
    CommandRow{"*IDN", nullptr, identify},
    CommandRow{"*OPC", bare<setOperationComplete>, operationComplete},
    CommandRow{"*RST", bare<reset>, nullptr},
    CommandRow{"*SRE", setServiceEnable, serviceEnable},
    CommandRow{"*STB", nullptr, statusByte},
    CommandRow{"*TST", nullptr, selfTest},
    CommandRow{"*WAI", bare<wait>, nullptr},
    CommandRow{"SYSTem:ERRor[:NEXT]", nullptr, nextError},
    CommandRow{"SYSTem:ERRor:COUNt", nullptr, errorCount},
    CommandRow{"SYSTem:VERSion", nullptr, scpiVersion},
    CommandRow{"SYSTem:REMote", bare<controlMode<control::SoftwareControl>>, nullptr},
    CommandRow{"SYSTem:LOCal", bare<controlMode<control::FrontPanelControl>>, nullptr},
    CommandRow{"SYSTem:STATus", nullptr, generatorStatus},
};

} // namespace

std::span<const CommandRow> commonCommands() {
    return Rows;
}

} // namespace dds::scpi
