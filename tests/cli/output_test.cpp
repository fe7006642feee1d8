// SPDX-License-Identifier: MIT
// What dds-ctl prints: status texts and JSON, the list of generators.

#include "cli/list_command.h"
#include "cli/status_command.h"
#include "support/control_cases.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// The status a report gives, as the link hands it over.
dds::protocol::StatusReading report(std::string_view hex) {
    // The inner call needs its namespace: it turns the hex text into a raw report, while a plain
    // report here would name this function.
    return dds::protocol::decodeStatus(control_cases::report(hex));
}

TEST(StatusOutput, StatusPageWords) {
    // After the first byte come five bytes of frequency and two of power, low byte first, then the
    // flags. 00 E8 76 48 17 is 100 000 000 000 mHz and 10 27 is 10000 uW, which is 10 dBm.
    EXPECT_EQ(dds::cli::statusLines(report("00 00 E8 76 48 17 10 27 D3")),
              (std::vector<std::string>{
                  "Frequency: 100.0000000 MHz",
                  "Output power: 10.00 dBm",
                  "External clock source",
                  "Software-controlled",
                  "PLL active",
                  "Charge pump current: 125 uA",
                  "Power correction active",
                  "Power supply attached",
              }));
    // Zero microwatts has no value in dBm, so dashes are shown in place of a number. The pump
    // current is dashed because the PLL is inactive.
    EXPECT_EQ(dds::cli::statusLines(report("00 00 00 00 00 00 00 00 00")),
              (std::vector<std::string>{
                  "Frequency: 0.0000000 MHz",
                  "Output power: --- dBm",
                  "Internal 10 MHz clock source",
                  "Software-controlled",
                  "PLL inactive",
                  "Charge pump current: ---",
                  "Power correction inactive",
                  "Attach power source",
              }));
}

TEST(StatusOutput, OneLineForWatching) {
    // 00 DD 0E E9 02 is 12 500 000 000 mHz and 5A 0C is 3162 uW, or 5 dBm. The flags 6A have both
    // pump bits set, the code for 150 uA, but with the PLL inactive the current is still shown as
    // dashes.
    const auto status = report("00 00 DD 0E E9 02 5A 0C 6A");
    EXPECT_EQ(dds::cli::statusLine(status, ""),
              "Frequency: 12.5000000 MHz; Output power: 5.00 dBm; Internal 10 MHz clock source; "
              "Front panel-controlled; PLL inactive; Charge pump current: ---; Power correction "
              "inactive; Power supply attached");
    // Cuts off as many characters as the line without a note has, so what is left is the note and
    // its separator. An empty note adds neither.
    EXPECT_EQ(dds::cli::statusLine(status, "OK").substr(dds::cli::statusLine(status, "").size()),
              "; OK");
}

TEST(StatusOutput, JsonNumbers) {
    // D3 is 211, binary 1101 0011. From the lowest bit: external clock 1, power supply 1, ack 0,
    // front panel 0, PLL 1, then two bits of pump current with value 2 for 125 uA, and correction
    // 1.
    EXPECT_EQ(dds::cli::statusJson(report("00 00 E8 76 48 17 10 27 D3")),
              "{\"frequency_mHz\":100000000000,\"power_uW\":10000,\"power_dBm\":10.00,"
              "\"flags\":211,\"external_clock\":true,\"power_supply\":true,\"ack\":false,"
              "\"front_panel\":false,\"pll_active\":true,\"charge_pump_uA\":125,"
              "\"correction_active\":true}");
    // The largest frequency five bytes can hold, 2^40 - 1, must come out with all its digits,
    // though it does not fit in 32 bits. 3 uW is 0.003 mW, which gives -25.23 dBm.
    EXPECT_EQ(dds::cli::statusJson(report("00 FF FF FF FF FF 03 00 FC")),
              "{\"frequency_mHz\":1099511627775,\"power_uW\":3,\"power_dBm\":-25.23,"
              "\"flags\":252,\"external_clock\":false,\"power_supply\":false,\"ack\":true,"
              "\"front_panel\":true,\"pll_active\":true,\"charge_pump_uA\":150,"
              "\"correction_active\":true}");
    // The power in dBm is null at zero microwatts, since JSON has no number for minus infinity.
    EXPECT_NE(dds::cli::statusJson(report("00 00 00 00 00 00 00 00 00"))
                  .find("\"power_uW\":0,\"power_dBm\":null,"),
              std::string::npos);
}

dds::device::HidDeviceInfo deviceInfo(std::string path, std::uint16_t vendor, std::uint16_t product,
                                      std::wstring serial, std::uint16_t release,
                                      std::wstring manufacturer, std::wstring name) {
    // The release sits with the vendor and product ids in the inner braces although it is passed
    // after the serial number. The initialisers go by position, so their order has to follow the
    // members.
    return {std::move(path),
            {vendor, product, release},
            std::move(serial),
            std::move(manufacturer),
            std::move(name)};
}

// A mouse, two generators, a near miss of the USB id, a device without serial number on the
// generator's id, and one with control characters and non-ASCII text in its strings.
const std::vector<dds::device::HidDeviceInfo> &attachedDevices() {
    // Only vendor 16C0 with product 05DF counts as a generator, so hidraw1, hidraw3 and hidraw4
    // are listed, in this order. The tests below rely on both.
    static const std::vector<dds::device::HidDeviceInfo> devices = {
        deviceInfo("/dev/hidraw0", 0x046D, 0xC52B, L"", 0x1201, L"Logitech", L"Receiver"),
        deviceInfo("/dev/hidraw1", 0x16C0, 0x05DF, L"A1B2", 0x0100, L"maker.example",
                   L"DDS generator"),
        deviceInfo("/dev/hidraw2", 0x16C0, 0x05DC, L"X", 0x0100, L"near", L"miss"),
        deviceInfo("/dev/hidraw3", 0x16C0, 0x05DF, L"", 0xABCD, L"www.dcttech.com", L"USBRelay2"),
        deviceInfo("/dev/hidraw4", 0x16C0, 0x05DF, L"S\x1b[2J\n\tN", 0x1234, L"Caf\u00e9",
                   L"\u65e5\u672c"),
    };
    return devices;
}

// The same generators as the lines, as fields: the release as the lines show it without
// "Ver=", and null for a missing serial number.
TEST(DeviceListing, JsonHasTheLinesFields) {
    // Parsed and not compared as text, so the order of the keys and the spacing do not matter.
    const QJsonDocument json = QJsonDocument::fromJson(
        QByteArray::fromStdString(dds::cli::generatorsJson(attachedDevices())));
    ASSERT_TRUE(json.isArray());
    const auto generator = [](const char *path, QJsonValue serial, const char *release,
                              const QString &manufacturer, const QString &product) {
        // held_by is present but null, as no lookup is passed in this test.
        return QJsonObject{{"path", path},       {"serial", serial},
                           {"release", release}, {"manufacturer", manufacturer},
                           {"product", product}, {"held_by", QJsonValue()}};
    };
    EXPECT_EQ(
        json.array(),
        (QJsonArray{
            generator("/dev/hidraw1", "A1B2", "0.1.0.0", "maker.example", "DDS generator"),
            generator("/dev/hidraw3", QJsonValue(), "A.B.C.D", "www.dcttech.com", "USBRelay2"),
            generator("/dev/hidraw4", "S?[2J??N", "1.2.3.4", QString::fromUtf8("Caf\xc3\xa9"),
                      QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac")),
        }));
    EXPECT_EQ(dds::cli::generatorsJson({}), "[]");
}

// Who holds a generator, asked of each generator listed (never of other devices): a held one
// gains it as a last column and in held_by; a free one's line stays as it was.
TEST(DeviceListing, HeldGeneratorsNameTheirHolder) {
    std::vector<std::string> asked;
    // The lambda names its return type because its two returns, a string literal and nullopt, have
    // no common type to deduce.
    const dds::cli::HolderLookup heldBy =
        [&asked](const dds::device::HidDeviceInfo &info) -> std::optional<std::string> {
        asked.push_back(info.path);
        if (info.path == "/dev/hidraw3")
            return "dds-panel (pid 123)";
        return std::nullopt;
    };
    const std::vector<std::string> lines = dds::cli::generatorLines(attachedDevices(), heldBy);
    // Checked before the JSON is made, as that call uses the same lookup and adds its paths to the
    // list again.
    EXPECT_EQ(asked, (std::vector<std::string>{"/dev/hidraw1", "/dev/hidraw3", "/dev/hidraw4"}));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "/dev/hidraw1\tA1B2\tVer=0.1.0.0\tmaker.example\tDDS generator");
    // A missing serial number is a dash here, which keeps the number of tab-separated columns the
    // same; in the JSON it is null.
    EXPECT_EQ(lines[1],
              "/dev/hidraw3\t-\tVer=A.B.C.D\twww.dcttech.com\tUSBRelay2\tin use by dds-panel "
              "(pid 123)");

    const QJsonArray json =
        QJsonDocument::fromJson(
            QByteArray::fromStdString(dds::cli::generatorsJson(attachedDevices(), heldBy)))
            .array();
    ASSERT_EQ(json.size(), 3);
    EXPECT_EQ(json[0].toObject().value("held_by"), QJsonValue());
    EXPECT_EQ(json[1].toObject().value("held_by"), QJsonValue("dds-panel (pid 123)"));
    EXPECT_EQ(json[2].toObject().value("held_by"), QJsonValue());
}

TEST(DeviceListing, GeneratorsOnlyWithTheirStrings) {
    const std::vector<dds::device::HidDeviceInfo> &devices = attachedDevices();
    // Escape, newline and tab in the serial each become "?", so a device's text cannot break a
    // line or add a column, while the UTF-8 letters pass through. The release is written digit by
    // digit from its hex value: 0x1234 is 1.2.3.4.
    EXPECT_EQ(dds::cli::generatorLines(devices),
              (std::vector<std::string>{
                  "/dev/hidraw1\tA1B2\tVer=0.1.0.0\tmaker.example\tDDS generator",
                  "/dev/hidraw3\t-\tVer=A.B.C.D\twww.dcttech.com\tUSBRelay2",
                  "/dev/hidraw4\tS?[2J??N\tVer=1.2.3.4\tCaf\xc3\xa9\t\xe6\x97\xa5\xe6\x9c\xac",
              }));
}

} // namespace
