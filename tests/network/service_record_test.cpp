// SPDX-License-Identifier: MIT
#include "dnssd/service_record.h"

#include <gtest/gtest.h>

#include <optional>

namespace dds::dnssd {
namespace {

// Checks both directions of the service record: generatorService builds an instance name and TXT
// entries from a DeviceIdentity, and announcedSerial gets the serial back from a name and TXT
// entries found on the network. txtValue, the lookup of one key, is tested by itself. The
// announcedSerial table includes names altered by a collision and services that must be turned
// down.
const DeviceIdentity Bench{QStringLiteral("Maker GmbH"), QStringLiteral("DDS-4400"),
                           QStringLiteral("A1B2"), 0x12AF};

TEST(GeneratorService, NamesTheInstanceAndHoldsTheLxiKeysInOrder) {
    const ServiceRecord record = generatorService(Bench, 5025);
    EXPECT_EQ(record.instance, QStringLiteral("DDS generator A1B2"));
    EXPECT_EQ(record.port, 5025);
    // The comparison covers order as well as content. The firmware number is written as one
    // hexadecimal digit per part, so 0x12AF becomes 1.2.A.F.
    const QList<QByteArray> expected{"txtvers=1", "Manufacturer=Maker GmbH", "Model=DDS-4400",
                                     "SerialNumber=A1B2", "FirmwareVersion=1.2.A.F"};
    EXPECT_EQ(record.txt, expected);
}

TEST(GeneratorService, KeepsControlCharactersAndLengthsOutOfTheRecord) {
    DeviceIdentity device = Bench;
    device.serial = QStringLiteral("SN\n1\t2");
    device.model = QString(300, u'é'); // two bytes each in UTF-8
    const ServiceRecord record = generatorService(device, 5025);
    EXPECT_EQ(record.instance, QStringLiteral("DDS generator SN?1?2"));
    EXPECT_EQ(record.txt[3], QByteArray("SerialNumber=SN?1?2"));
    // A TXT entry holds at most 255 bytes, key included. "Model=" takes 6, which leaves 249, so
    // 124 of the two-byte characters fit and the entry ends at 254 bytes. Cutting at byte 255
    // would split a character.
    const QByteArray &model = record.txt[2];
    EXPECT_LE(model.size(), 255);
    EXPECT_EQ(QString::fromUtf8(model), QStringLiteral("Model=") + QString(124, u'é'));

    // A DNS label is limited to 63 bytes: the 14 of "DDS generator " and 80 of serial are cut to
    // that length.
    device.serial = QString(80, u'x');
    EXPECT_EQ(generatorService(device, 1).instance.toUtf8().size(), 63);
}

TEST(GeneratorService, WithoutASerialIsTheBareName) {
    DeviceIdentity device = Bench;
    device.serial.clear();
    const ServiceRecord record = generatorService(device, 5025);
    EXPECT_EQ(record.instance, QStringLiteral("DDS generator"));
    // An empty serial is still a result: the service counts as this program's own, unlike the
    // std::nullopt cases in the table below.
    EXPECT_EQ(announcedSerial(record.instance, record.txt), QString());
}

TEST(TxtValue, FindsKeysWithoutCase) {
    // The value starts after the first '=', so X=Y stays whole. A key without '=' or with nothing
    // after it gives an empty string, and only an absent key gives std::nullopt.
    const QList<QByteArray> txt{"txtvers=1", "serialnumber=X=Y", "flag", "Empty="};
    EXPECT_EQ(txtValue(txt, "SerialNumber"), QStringLiteral("X=Y"));
    EXPECT_EQ(txtValue(txt, "FLAG"), QString());
    EXPECT_EQ(txtValue(txt, "empty"), QString());
    EXPECT_EQ(txtValue(txt, "Model"), std::nullopt);
}

// One service as a browse would see it. A serial of std::nullopt means that announcedSerial must
// not accept it as this program's.
struct ServiceCase {
    const char *name;
    QString instance;
    QList<QByteArray> txt;
    std::optional<QString> serial;
};

class AnnouncedSerial : public testing::TestWithParam<ServiceCase> {};

TEST_P(AnnouncedSerial, KeepsOnlyWhatThisProgramAnnounced) {
    EXPECT_EQ(announcedSerial(GetParam().instance, GetParam().txt), GetParam().serial);
}

const QList<QByteArray> OursTxt{"txtvers=1", "Manufacturer=M", "Model=D", "SerialNumber=A1B2",
                                "FirmwareVersion=1.0.0.0"};
const QString Long = QString(80, u'x');
// The name here is already cut to 63 bytes while the TXT entry keeps all 80 characters. The table
// replaces its last 3 characters with " #2", and the full serial must still come back. Long has to
// be defined first, as globals in one file are initialised in order.
const ServiceRecord LongRecord = generatorService({{}, {}, Long, 0}, 1);

INSTANTIATE_TEST_SUITE_P(
    Cases, AnnouncedSerial,
    testing::Values(
        ServiceCase{"ours", QStringLiteral("DDS generator A1B2"), OursTxt, QStringLiteral("A1B2")},
        ServiceCase{"renamed_on_collision", QStringLiteral("DDS generator A1B2 #2"), OursTxt,
                    QStringLiteral("A1B2")},
        ServiceCase{"long_name_shortened_for_suffix",
                    LongRecord.instance.left(LongRecord.instance.size() - 3) + " #2",
                    LongRecord.txt, Long},
        ServiceCase{"other_instrument",
                    QStringLiteral("Keysight 33500B - MY1234"),
                    {"txtvers=1", "Manufacturer=Keysight", "SerialNumber=MY1234"},
                    std::nullopt},
        ServiceCase{"name_of_another_serial", QStringLiteral("DDS generator OTHER"), OursTxt,
                    std::nullopt},
        ServiceCase{"other_txt_version",
                    QStringLiteral("DDS generator A1B2"),
                    {"txtvers=2", "SerialNumber=A1B2"},
                    std::nullopt},
        ServiceCase{
            "no_serial_key", QStringLiteral("DDS generator A1B2"), {"txtvers=1"}, std::nullopt},
        ServiceCase{"suffix_not_a_number", QStringLiteral("DDS generator A1B2 #x"), OursTxt,
                    std::nullopt},
        ServiceCase{"empty_txt", QStringLiteral("DDS generator A1B2"), {}, std::nullopt}),
    [](const testing::TestParamInfo<ServiceCase> &info) { return info.param.name; });

} // namespace
} // namespace dds::dnssd
