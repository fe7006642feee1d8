// SPDX-License-Identifier: MIT
#include "cli/list_command.h"

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/output.h"
#include "device/lock_holder.h"
#include "generator/program_options.h"
#include "protocol/report.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace dds::cli {

namespace {

// Lists the attached generators as tab-separated lines or as one JSON array, without opening a
// device. runList enumerates the HID devices, narrows them to the serial asked for and hands them
// to generatorLines or generatorsJson, which share the USB id filter, the cleaning of device
// strings and the lock lookup. Control characters in the device's strings become '?', so a tab or
// line break inside one cannot upset the columns.
constexpr char32_t LastCodePoint = 0x10FFFF;

// Covers the range below the space, DEL and the range 0x80 to 0x9F: a tab (0x09) and 0x9B count as
// control characters, the no-break space 0xA0 does not.
bool isControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

// Expects a code point up to LastCodePoint that is no surrogate; printable sorts out the others
// first. The lead byte tells the length and each later byte carries six bits: U+00E9 becomes C3
// A9, and U+20AC becomes E2 82 AC.
void appendUtf8(std::string &out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Lists what the backend sees without opening anything: a generator that another program
// holds, or that this user may not open, is listed all the same.
int runList(const Invocation &invocation) {
    const dds::Result<generator::ChosenBackend> choice =
        generator::chooseBackend(invocation.program);
    if (!choice) {
        complain(QString::fromStdString(choice.error()));
        return ExitBadInput;
    }
    const generator::ChosenBackend &chosen = *choice;
    const QString &serial = invocation.program.serial;
    std::vector<device::HidDeviceInfo> devices = chosen.backend->enumerate();
    // Read from the lock files without taking a lock: listing never stands in a program's way.
    const HolderLookup heldBy = [](const device::HidDeviceInfo &info) {
        return device::lockHolder(info.serialNumber, info.path);
    };
    if (!serial.isEmpty()) {
        // Compares the raw serial exactly, case included, and not the cleaned form that is
        // printed.
        std::erase_if(devices, [&](const device::HidDeviceInfo &info) {
            return QString::fromStdWString(info.serialNumber) != serial;
        });
    }
    // Built even for --json, because devices may still hold other HID devices: only an empty list
    // of lines shows that no generator is left.
    const std::vector<std::string> lines = generatorLines(devices, heldBy);
    // With no generator, --json falls through to the message and ExitNoGenerator, so a script
    // finds nothing on stdout instead of an empty array.
    if (!lines.empty() && invocation.parser.isSet(QStringLiteral("json"))) {
        printLine(generatorsJson(devices, heldBy));
        return ExitOk;
    }
    if (lines.empty()) {
        complain(serial.isEmpty() ? QStringLiteral("no generator found (USB 16c0:05df)")
                                  : QStringLiteral("no generator with serial '%1'").arg(serial));
        return ExitNoGenerator;
    }
    for (const std::string &line : lines)
        printLine(line);
    return ExitOk;
}

} // namespace

std::string printable(const std::wstring &text) {
    std::string out;
    for (const wchar_t wide : text) {
        // Where wchar_t is signed, a negative value turns into a number far above LastCodePoint
        // here and so ends up as '?'.
        const auto c = static_cast<char32_t>(wide);
        // Surrogates have no valid UTF-8 form. Where wchar_t has 16 bits, a character beyond
        // U+FFFF arrives as two of them and shows as two '?'.
        const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
        if (isControl(c) || surrogate || c > LastCodePoint)
            out.push_back('?');
        else
            appendUtf8(out, c);
    }
    return out;
}

std::string versionText(std::uint16_t release) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "Ver=%X.%X.%X.%X", (release >> 12) & 0xFU,
                  (release >> 8) & 0xFU, (release >> 4) & 0xFU, release & 0xFU);
    return buffer;
}

namespace {

bool isGenerator(const device::HidDeviceInfo &info) {
    return info.attributes.VendorID == protocol::GeneratorVendorId &&
           info.attributes.ProductID == protocol::GeneratorProductId;
}

std::string printablePath(const std::string &text) {
    std::string path;
    for (const char c : text) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, compare
        // below 0x20 and turn every non-ASCII letter of a path into '?'.
        const auto byte = static_cast<unsigned char>(c);
        path.push_back(byte < 0x20 || byte == 0x7F ? '?' : c);
    }
    return path;
}

std::optional<std::string> holderOf(const HolderLookup &heldBy, const device::HidDeviceInfo &info) {
    // Calling an empty std::function throws, and heldBy is empty by default, so it is tested
    // first.
    return heldBy ? heldBy(info) : std::nullopt;
}

} // namespace

std::string generatorsJson(const std::vector<device::HidDeviceInfo> &devices,
                           const HolderLookup &heldBy) {
    const auto text = [](const std::string &utf8) { return QString::fromStdString(utf8); };
    QJsonArray generators;
    for (const device::HidDeviceInfo &info : devices) {
        if (!isGenerator(info))
            continue;
        const std::string serial = printable(info.serialNumber);
        const std::optional<std::string> holder = holderOf(heldBy, info);
        // A default QJsonValue is null, which keeps a missing serial or a free generator apart
        // from an empty string.
        generators.append(QJsonObject{
            {QStringLiteral("path"), text(printablePath(info.path))},
            {QStringLiteral("serial"), serial.empty() ? QJsonValue() : text(serial)},
            // As list shows it, without its "Ver=".
            {QStringLiteral("release"), text(versionText(info.attributes.VersionNumber).substr(4))},
            {QStringLiteral("manufacturer"), text(printable(info.manufacturer))},
            {QStringLiteral("product"), text(printable(info.product))},
            {QStringLiteral("held_by"), holder ? QJsonValue(text(*holder)) : QJsonValue()},
        });
    }
    // The compact form has no line breaks, so the whole array fits the single line that printLine
    // writes.
    return QJsonDocument(generators).toJson(QJsonDocument::Compact).toStdString();
}

std::vector<std::string> generatorLines(const std::vector<device::HidDeviceInfo> &devices,
                                        const HolderLookup &heldBy) {
    std::vector<std::string> lines;
    for (const device::HidDeviceInfo &info : devices) {
        if (!isGenerator(info))
            continue;
        const std::string serial = printable(info.serialNumber);
        const std::string path = printablePath(info.path);
        // The first five columns keep their places: a missing serial shows as '-', while an empty
        // manufacturer or product leaves its column empty between the tabs.
        lines.push_back(path + "\t" + (serial.empty() ? "-" : serial) + "\t" +
                        versionText(info.attributes.VersionNumber) + "\t" +
                        printable(info.manufacturer) + "\t" + printable(info.product));
        // Only a held generator gains a column, so the lines of free ones stay as they were.
        if (const std::optional<std::string> holder = holderOf(heldBy, info))
            lines.back() += "\tin use by " + *holder;
    }
    return lines;
}

CommandSpec listCommand() {
    // --serial is not among the options here; runList reads it from the invocation's program
    // options.
    return {
        QStringLiteral("list"),
        QStringLiteral("List the attached generators."),
        QStringLiteral(
            "Lists the attached generators (USB 16c0:05df), one per line, tab-separated: path, "
            "serial number, release (Ver=a.b.c.d), manufacturer and product, and for a "
            "generator another program holds, which one ('in use by dds-panel (pid 123)'). "
            "Other devices built on the same USB id show here too; their manufacturer and "
            "product strings tell them apart."),
        {},
        0,
        0,
        {
            {QStringLiteral("json"),
             QStringLiteral("Print one JSON array for scripts, an object per generator: path, "
                            "serial (null if none), release (a.b.c.d), manufacturer, product, "
                            "held_by ('dds-panel (pid 123)', null if free).")},
        },
        runList,
    };
}

} // namespace dds::cli
