// Controller EEPROM and TRS access through the library, against the daemon with the scripted USB
// host and an emulated controller of each family: the bytes read and written, the requests each
// controller sees, every error at its bounds, retries and verification, what a failed exchange
// leaves behind, two threads at once, and the TRS words, options and bootloader states.

#include "apitest.h"
#include "crc16.h"
#include "emulatedcontrollers.h"
#include "librarytarget.h"

#include "vornapiinternal.h"

#include <QThread>
#include <QtTest>

#include <memory>

using namespace apitest;

namespace {
// The devices of the rig, by index.
enum Device { Tsharc, Ar1xxx, Timelink, Zxy100, Zytronic, Trs, SecondAr1xxx, Spare };
const QStringList kFamilies{"tsharc-usb", "ar1xxx-usb", "timelink", "zxy100-usb", "zytronic-usb", "trs", "ar1xxx-usb", "tsharc-usb"};
// A row's transcript that is not compared.
const QStringList kUnchecked{"*"};
// The last error each case starts with; a failure that stores no message leaves it.
const QString kEarlierError = QStringLiteral("Not found");

QString Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

QByteArray Pattern(int size, int seed)
{
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes.append(char((seed + i * 7) & 0xFF));
    return bytes;
}

QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int value : values)
        bytes.append(char(value));
    return bytes;
}

// The requests one tsharc command makes: each byte in a SET_REPORT, each read back.
QStringList TsharcCommand(const QByteArray& command)
{
    QStringList seen;
    for (char byte : command) {
        seen << QStringLiteral("control 21 09 0300 0000 0001 ") + Hex(QByteArray(1, byte));
        seen << QStringLiteral("control a1 01 0300 0000 0001");
    }
    return seen;
}

QString Out1(const QByteArray& bytes)
{
    return QStringLiteral("out 01 ") + Hex(bytes);
}

QString TimelinkRequest(char command, int block, const QByteArray& data = QByteArray())
{
    QByteArray request = Bytes({0x04, command, 0x01, 0x00, 0x00, block + 25, 0, 0, 0, 0x28, 0, 0, 0, 0, 0x99, 0xFC, 0xFC});
    return Out1(request + data + QByteArray(36 - data.size(), '\0'));
}

QStringList Zxy100Save(int chunk, const QByteArray& data)
{
    QByteArray frame = Bytes({0x02, 0x26, 0x6A, 0x43, chunk}) + data + QByteArray(32 - data.size(), '\0');
    const quint16 crc = Crc16Xmodem(frame.mid(1));
    frame += Bytes({crc & 0xFF, crc >> 8, 0x03});
    frame += QByteArray(64 - frame.size(), '\0');
    return {QStringLiteral("control 21 09 0305 0000 0040 ") + Hex(frame), QStringLiteral("control a1 01 0305 0000 0040")};
}

QString TrsRead(int word)
{
    return QStringLiteral("control 20 00 0000 0000 0005 ") + Hex(Bytes({0x0A, 0x03, 0x52, word & 0xFF, word >> 8}));
}

QString TrsWrite(int word, int first, int second)
{
    return QStringLiteral("control 20 00 0000 0000 0007 ") + Hex(Bytes({0x0A, 0x05, 0x57, word & 0xFF, word >> 8, first, second}));
}

QStringList Times(int n, const QStringList& lines)
{
    QStringList all;
    for (int i = 0; i < n; ++i)
        all += lines;
    return all;
}

// A known last error, so that a failure without a message of its own can be told.
void SetEarlierError()
{
    char buffer[8];
    HXApiGetSetting(0, "eeprom.test.none", buffer, sizeof buffer);
}
}

class TestLibEeprom : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void crcAndFamilies();
    void protocolWords_data();
    void protocolWords();
    void readsAndWrites_data();
    void readsAndWrites();
    void retries_data();
    void retries();
    void failedExchangeLeavesNothingOpen();
    void twoThreadsAtOnce();
    void trsWords_data();
    void trsWords();
    void trsOptions();
    void trsOnlyOverUsb();
    void trsReadGivesTheMousePortBack();
    void trsBootloader();

private:
    int handle(Device device) const { return theRig->handle(device); }
    int hostId(Device device) const { return theRig->hostId(device); }
    FakeUsbHost& host() { return theRig->host(); }
    // The device's memory at the address holds the bytes, its fault (if any) is on and its
    // transcript empty.
    bool prepare(Device device, uint address, const QByteArray& memory, const QString& fault);
    // The device's next touch moves the pointer: its digitiser records carry mousePortOff 0.
    bool nextTouchMovesThePointer(Device device);
    static void setAnswerWaits(bool answersCome);

    std::unique_ptr<EmulatedControllers> theRig;
    QStringList theFaults; // set by the current case, cleared after it
};

void TestLibEeprom::initTestCase()
{
    theRig.reset(new EmulatedControllers(kFamilies));
    QVERIFY2(theRig->start(), qPrintable(theRig->error()));
    QVERIFY(LibraryTarget::useInThisProcess(theRig->daemon()));
    HXApiOpen();
    QVERIFY(waitUntilConnected());
    // Waits that only failing cases run into; the answers of the emulators come within them.
    HXEepromTimings::zytronicSettleMs = 20;
    HXEepromTimings::trsReadMs = 1000;
    HXEepromTimings::trsWriteMs = 300;
}

void TestLibEeprom::cleanupTestCase()
{
    HXApiClose();
    theRig.reset();
}

void TestLibEeprom::init()
{
    host().clear();
    SetEarlierError();
    setAnswerWaits(true);
}

// The silence an exchange allows: long where the emulator answers, so that a loaded machine
// cannot make it miss an answer; short where the case runs into the silence.
void TestLibEeprom::setAnswerWaits(bool answersCome)
{
    const int ms = answersCome ? 10000 : 500;
    HXEepromTimings::ar1xxxAnswerMs = ms;
    HXEepromTimings::timelinkMs = ms;
    HXEepromTimings::zytronicMs = ms;
}

void TestLibEeprom::cleanup()
{
    for (const QString& fault : theFaults) {
        for (int device = Tsharc; device <= Spare; ++device)
            host().fault(hostId(Device(device)), fault, false);
    }
    theFaults.clear();
}

bool TestLibEeprom::prepare(Device device, uint address, const QByteArray& memory, const QString& fault)
{
    const int id = hostId(device);
    if (!host().store(id, int(address), memory))
        return false;
    if (!fault.isEmpty()) {
        theFaults << fault;
        if (!host().fault(id, fault))
            return false;
    }
    host().clear();
    return true;
}

bool TestLibEeprom::nextTouchMovesThePointer(Device device)
{
    RecordSink touches;
    if (!HXApiRegisterEvent(handle(device), touches.context(), _EventTypeDigitiserEvent, &RecordSink::callback))
        return false;
    HXApiPostPacketBytes(handle(device), EmulatedControllers::touchPacketText(1000, 2000, true).constData());
    HXApiPostPacketBytes(handle(device), EmulatedControllers::touchPacketText(1000, 2000, false).constData());
    const bool arrived = touches.waitForCount(2);
    HXApiUnregisterEventContext(touches.context());
    if (!arrived)
        return false;
    for (const _PointerEvent& record : touches.records()) {
        if (record.mousePortOff != 0)
            return false;
    }
    return true;
}

void TestLibEeprom::crcAndFamilies()
{
    QByteArray digits("123456789");
    QCOMPARE(GetCRC16(reinterpret_cast<unsigned char*>(digits.data()), 9), (unsigned short)0x31C3);
    QCOMPARE(GetCRC16(nullptr, 0), (unsigned short)0);
    for (const char* word : {"tsharc-usb", "zytronic-usb", "zytronic-serial", "zxy100-usb", "ar1xxx-serial", "ar1xxx-usb",
                             "trs", "timelink", "zxy100-serial"})
        QVERIFY2(IsFrameworkBased(QString::fromLatin1(word)), word);
    for (const char* word : {"", "TRS", "tsharc", "weida", "trs "})
        QVERIFY2(!IsFrameworkBased(QString::fromLatin1(word)), word);

    // A zxy100 frame holds at most 57 data bytes in its 64-byte report; a longer one is refused
    // before anything is built or sent.
    unsigned char data[58] = {};
    QVERIFY(!SendZXY100ForSave(handle(Zxy100), 0x43, data, sizeof data, QByteArray()));
    QVERIFY(SendZXY100ForSave(handle(Zxy100), 0x43, data, 57, QByteArray()));
    QCOMPARE(host().seen(hostId(Zxy100)).size(), 2);
}

void TestLibEeprom::protocolWords_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QString>("error");
    QTest::newRow("unknown") << "bogus" << "protocol \"bogus\" not recognised";
    QTest::newRow("empty") << "" << "protocol \"\" not recognised";
    QTest::newRow("letter case counts") << "TSHARC-USB" << "protocol \"TSHARC-USB\" not recognised";
    QTest::newRow("a family without access") << "ar1xxx-serial" << kEarlierError;
    QTest::newRow("another without access") << "zytronic-serial" << kEarlierError;
}

void TestLibEeprom::protocolWords()
{
    QFETCH(QString, protocol);
    QFETCH(QString, error);
    QCOMPARE(HXApiSetSetting(handle(Spare), QStringLiteral("eeprom.protocol"), protocol, 1), 1);
    QCOMPARE(GetEEPROMProtocolForDevice(handle(Spare)), protocol);
    SetEarlierError();
    unsigned char buffer[2] = {};
    QVERIFY(!HXApiReadEEPROM(handle(Spare), 0x80, 2, buffer, 0));
    QCOMPARE(lastError(), error);
    SetEarlierError();
    QVERIFY(!HXApiWriteEEPROM(handle(Spare), 0x80, 2, buffer, 0));
    QCOMPARE(lastError(), error);
    QCOMPARE(host().seen(hostId(Spare)), QStringList());
}

void TestLibEeprom::readsAndWrites_data()
{
    QTest::addColumn<int>("device");
    QTest::addColumn<bool>("write");
    QTest::addColumn<uint>("address");
    // Read: the memory there beforehand. Write: the data.
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<uint>("length");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");
    // Read: the buffer afterwards. Write: the memory at the address afterwards.
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QStringList>("seen");

    const QByteArray ab = Bytes({0xA1, 0xB2});
    QTest::newRow("tsharc: read up to 0xfd") << int(Tsharc) << false << 0xFCu << ab << 2u << "" << true << kEarlierError << ab
                                             << TsharcCommand(Bytes({1, 0xF9, 0xFC, 0x0D})) + TsharcCommand(Bytes({1, 0xF9, 0xFD, 0x0D}));
    QTest::newRow("tsharc: read reaching 0xfe") << int(Tsharc) << false << 0xFDu << Bytes({0xC3}) << 2u << "" << false
                                                << "end address out of range, must be <= 0xfe" << Bytes({0xC3, 0}) << kUnchecked;
    QTest::newRow("tsharc: write up to 0xfc") << int(Tsharc) << true << 0xFCu << Bytes({0x5A}) << 1u << "" << true << kEarlierError
                                              << Bytes({0x5A}) << TsharcCommand(Bytes({1, 0xFA, 0xFC, 0x5A, 0x0D}));
    QTest::newRow("tsharc: write reaching 0xfd") << int(Tsharc) << true << 0xFDu << Bytes({0x5A}) << 1u << "" << false
                                                 << "end address out of range, must be <= 0xfd" << Bytes({0}) << QStringList();
    QTest::newRow("tsharc: write below 0x70") << int(Tsharc) << true << 0x6Fu << Bytes({0x5A}) << 1u << "" << false
                                              << "start address out of range, must be >= 0x70" << Bytes({0}) << QStringList();
    QTest::newRow("tsharc: every byte refused") << int(Tsharc) << false << 0x80u << Bytes({7}) << 1u << "nak" << false
                                                << "Timed out waiting for response" << Bytes({0}) << Times(11, TsharcCommand(Bytes({1})));
    QTest::newRow("tsharc: nothing read back") << int(Tsharc) << false << 0x80u << Bytes({7}) << 1u << "silent" << false
                                               << "Timed out waiting for response" << Bytes({0}) << kUnchecked;
    QTest::newRow("tsharc: the first request fails") << int(Tsharc) << false << 0x80u << Bytes({7}) << 1u << "stall" << false
                                                     << "HXApiSendLegacyMacroSynchronous returned false" << Bytes({0})
                                                     << QStringList{"control 21 09 0300 0000 0001 01"};

    const QByteArray four = Bytes({1, 2, 3, 4});
    QTest::newRow("ar1xxx: read") << int(Ar1xxx) << false << 0x10u << four << 4u << "" << true << kEarlierError << four
                                  << QStringList{Out1(Bytes({0x55, 1, 0x13})), Out1(Bytes({0x55, 4, 0x28, 0, 0x10, 4})),
                                                 Out1(Bytes({0x55, 1, 0x12}))};
    QTest::newRow("ar1xxx: read, one answer byte a packet") << int(Ar1xxx) << false << 0x10u << four << 4u << "bytewise" << true
                                                           << kEarlierError << four << kUnchecked;
    // Once touch-off has gone out, touch-on follows whatever failed; the first failure is reported.
    const QString touchOff = Out1(Bytes({0x55, 1, 0x13}));
    const QString touchOn = Out1(Bytes({0x55, 1, 0x12}));
    const QString readFour = Out1(Bytes({0x55, 4, 0x28, 0, 0x10, 4}));
    QTest::newRow("ar1xxx: read, a wrong count") << int(Ar1xxx) << false << 0x10u << four << 4u << "badheader" << false
                                                 << "Incorrect response" << Bytes({0, 0, 0, 0})
                                                 << QStringList{touchOff, readFour, touchOn};
    QTest::newRow("ar1xxx: read, no answer") << int(Ar1xxx) << false << 0x10u << four << 4u << "silentread" << false
                                             << "Timed out waiting for response" << Bytes({0, 0, 0, 0})
                                             << QStringList{touchOff, readFour, touchOn};
    QTest::newRow("ar1xxx: read, no acknowledgement") << int(Ar1xxx) << false << 0x10u << four << 4u << "silent" << false
                                                      << "unexpected response" << Bytes({0, 0, 0, 0})
                                                      << QStringList{touchOff, touchOn};
    QTest::newRow("ar1xxx: write, no acknowledgement") << int(Ar1xxx) << true << 0x80u << four << 4u << "silent" << false
                                                       << "unexpected response" << Bytes({0, 0, 0, 0})
                                                       << QStringList{touchOff, touchOn};
    // Padded packets are longer than the answers: a read takes them, a later write does not.
    QTest::newRow("ar1xxx: read, padded answers") << int(Ar1xxx) << false << 0x10u << four << 4u << "padded" << true
                                                  << kEarlierError << four << kUnchecked;
    QTest::newRow("ar1xxx: write after it, padded answers") << int(Ar1xxx) << true << 0x80u << four << 4u << "padded" << false
                                                            << "unexpected response" << Bytes({0, 0, 0, 0}) << kUnchecked;
    const QByteArray block = Pattern(0x80, 3);
    QTest::newRow("ar1xxx: write up to 0xff") << int(Ar1xxx) << true << 0x80u << block << 0x80u << "" << true << kEarlierError << block
                                              << QStringList{Out1(Bytes({0x55, 1, 0x13})), Out1(Bytes({0x55, 0x84, 0x29, 0, 0x80, 0x80}) + block),
                                                             Out1(Bytes({0x55, 1, 0x12}))};
    QTest::newRow("ar1xxx: write past 0xff") << int(Ar1xxx) << true << 0x80u << Pattern(0x81, 3) << 0x81u << "" << false
                                             << "End address out of range" << QByteArray(0x80, '\0') << QStringList();
    QTest::newRow("ar1xxx: write below 0x80") << int(Ar1xxx) << true << 0x7Fu << four << 4u << "" << false
                                              << "AX1XXX does not support start address < 0x80" << Bytes({0, 0, 0, 0}) << QStringList();

    const QByteArray forty = Pattern(40, 11);
    QTest::newRow("timelink: read two blocks") << int(Timelink) << false << 0u << forty << 40u << "" << true << kEarlierError << forty
                                               << QStringList{TimelinkRequest(0x31, 0), TimelinkRequest(0x31, 1)};
    QTest::newRow("timelink: read at 1") << int(Timelink) << false << 1u << forty << 40u << "" << false
                                         << "controller does not support start address != 0" << QByteArray(40, '\0') << QStringList();
    QTest::newRow("timelink: write two blocks") << int(Timelink) << true << 0u << forty << 40u << "" << true << kEarlierError << forty
                                                << QStringList{TimelinkRequest(0x32, 0, forty.left(36)), TimelinkRequest(0x32, 1, forty.mid(36))};
    QTest::newRow("timelink: read, another report") << int(Timelink) << false << 0u << forty << 4u << "badreport" << false
                                                    << "Incorrect report id in response" << QByteArray(4, '\0') << kUnchecked;
    QTest::newRow("timelink: read, no answer") << int(Timelink) << false << 0u << forty << 4u << "silent" << false
                                               << "Incorrect response" << QByteArray(4, '\0') << kUnchecked;
    // It takes the block but does not say so.
    QTest::newRow("timelink: write, no answer") << int(Timelink) << true << 0u << forty << 4u << "silent" << false
                                                << "Incorrect response from device" << forty.left(4) << kUnchecked;

    QTest::newRow("zxy100: read at 0") << int(Zxy100) << false << 0u << Bytes({0xFF, 0xFF}) << 2u << "" << true << kEarlierError
                                       << Bytes({0, 0}) << QStringList();
    QTest::newRow("zxy100: read at 1") << int(Zxy100) << false << 1u << Bytes({0xFF, 0xFF}) << 2u << "" << false
                                       << "ZXY100 does not support start address != 0" << Bytes({0, 0}) << QStringList();
    QTest::newRow("zxy100: write two chunks") << int(Zxy100) << true << 0u << forty << 40u << "" << true << kEarlierError
                                              << forty + QByteArray(24, '\0') << Zxy100Save(0, forty.left(32)) + Zxy100Save(1, forty.mid(32));

    const QByteArray long300 = Pattern(300, 5);
    QTest::newRow("zytronic: read 300 bytes") << int(Zytronic) << false << 0u << long300 << 300u << "" << true << kEarlierError << long300
                                              << QStringList{"control 40 00 00c8 0000 0000", "control 40 00 00d6 0000 0002 2c01"};
    QTest::newRow("zytronic: read past the buffer") << int(Zytronic) << false << 0u << long300 << 4093u << "" << false
                                                    << "Zytronic EEPROM reads are limited to 4092 bytes" << QByteArray(4093, '\0')
                                                    << QStringList();
    QTest::newRow("zytronic: write") << int(Zytronic) << true << 0u << four << 4u << "" << false << kEarlierError << Bytes({0, 0, 0, 0})
                                     << QStringList();
    QTest::newRow("zytronic: read, no answer") << int(Zytronic) << false << 0u << four << 4u << "silent" << false << kEarlierError
                                               << Bytes({0, 0, 0, 0}) << kUnchecked;

    QTest::newRow("trs: read two words") << int(Trs) << false << 0x200u << four << 4u << "" << true << kEarlierError << four
                                         << QStringList{TrsRead(0x100), TrsRead(0x101)};
    QTest::newRow("trs: write a word") << int(Trs) << true << 0x206u << Bytes({0x11, 0xB0}) << 2u << "" << true << kEarlierError
                                       << Bytes({0x11, 0xB0}) << QStringList{TrsWrite(0x103, 0x11, 0xB0)};
}

void TestLibEeprom::readsAndWrites()
{
    QFETCH(int, device);
    QFETCH(bool, write);
    QFETCH(uint, address);
    QFETCH(QByteArray, data);
    QFETCH(uint, length);
    QFETCH(QString, fault);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    QFETCH(QByteArray, expected);
    QFETCH(QStringList, seen);
    const Device target = Device(device);
    const int id = hostId(target);
    QVERIFY(prepare(target, address, write ? QByteArray(data.size(), '\0') : data, fault));
    setAnswerWaits(ok);

    QByteArray buffer(int(length), '\x5E');
    const bool done = write ? HXApiWriteEEPROM(handle(target), address, length, data.data(), 0)
                            : HXApiReadEEPROM(handle(target), address, length, buffer.data(), 0);
    QCOMPARE(done, ok);
    QCOMPARE(lastError(), error);
    if (write)
        QCOMPARE(host().memory(id, int(address), expected.size()), expected);
    else
        QCOMPARE(buffer, expected);
    if (seen != kUnchecked)
        QCOMPARE(host().seen(id), seen);
}

void TestLibEeprom::retries_data()
{
    QTest::addColumn<bool>("write");
    QTest::addColumn<int>("retries");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("writes");
    QTest::addColumn<int>("reads");
    QTest::addColumn<int>("byte"); // the buffer afterwards; -1: not compared

    QTest::newRow("read once") << false << 0 << "" << true << 0 << 1 << 0x40;
    QTest::newRow("two equal reads confirm") << false << 2 << "" << true << 0 << 2 << 0x40;
    // The n-th noisy read answers 0x40 ^ n: the buffer holds the third one.
    QTest::newRow("three different reads") << false << 2 << "noisy" << false << 0 << 3 << (0x40 ^ 3);
    QTest::newRow("write without verifying") << true << 0 << "" << true << 1 << 0 << -1;
    QTest::newRow("write verified at once") << true << 3 << "" << true << 1 << 1 << -1;
    QTest::newRow("a write that never stores") << true << 3 << "readonly" << false << 4 << 3 << -1;
}

// Counted on the tsharc controller, whose every EEPROM byte is one command.
void TestLibEeprom::retries()
{
    QFETCH(bool, write);
    QFETCH(int, retries);
    QFETCH(QString, fault);
    QFETCH(bool, ok);
    QFETCH(int, writes);
    QFETCH(int, reads);
    QFETCH(int, byte);
    const int id = hostId(Tsharc);
    QVERIFY(prepare(Tsharc, 0x90, Bytes({0x40}), fault));

    unsigned char buffer[1] = {0x77};
    unsigned char data[1] = {0x41};
    const bool done = write ? HXApiWriteEEPROM(handle(Tsharc), 0x90, 1, data, retries)
                            : HXApiReadEEPROM(handle(Tsharc), 0x90, 1, buffer, retries);
    QCOMPARE(done, ok);
    const QStringList seen = host().seen(id);
    QCOMPARE(seen.count(TsharcCommand(Bytes({0xFA})).first()), writes);
    QCOMPARE(seen.count(TsharcCommand(Bytes({0xF9})).first()), reads);
    if (byte >= 0)
        QCOMPARE(int(buffer[0]), byte);
}

void TestLibEeprom::failedExchangeLeavesNothingOpen()
{
    const int id = hostId(Ar1xxx);
    QVERIFY(host().store(id, 0x30, Bytes({9, 8, 7, 6})));
    QVERIFY(host().fault(id, "silent"));
    theFaults << "silent";
    unsigned char buffer[4] = {};
    setAnswerWaits(false);
    QVERIFY(!HXApiReadEEPROM(handle(Ar1xxx), 0x30, 4, buffer, 0));
    QCOMPARE(lastError(), QString("unexpected response"));
    QVERIFY(nextTouchMovesThePointer(Ar1xxx));

    QVERIFY(host().fault(id, "silent", false));
    setAnswerWaits(true);
    QVERIFY(HXApiReadEEPROM(handle(Ar1xxx), 0x30, 4, buffer, 0));
    QCOMPARE(QByteArray(reinterpret_cast<char*>(buffer), 4), Bytes({9, 8, 7, 6}));
    QVERIFY(nextTouchMovesThePointer(Ar1xxx));
}

// The exchange state exists once: the second thread's read waits for the first.
void TestLibEeprom::twoThreadsAtOnce()
{
    const QByteArray first = Pattern(16, 1);
    const QByteArray second = Pattern(16, 100);
    QVERIFY(host().store(hostId(Ar1xxx), 0x40, first));
    QVERIFY(host().store(hostId(SecondAr1xxx), 0x40, second));
    QByteArray firstRead(16, '\0');
    QByteArray secondRead(16, '\0');
    bool firstOk = false;
    bool secondOk = false;
    std::unique_ptr<QThread> a(QThread::create([&] { firstOk = HXApiReadEEPROM(handle(Ar1xxx), 0x40, 16, firstRead.data(), 1); }));
    std::unique_ptr<QThread> b(
        QThread::create([&] { secondOk = HXApiReadEEPROM(handle(SecondAr1xxx), 0x40, 16, secondRead.data(), 1); }));
    a->start();
    b->start();
    QVERIFY(a->wait(20000));
    QVERIFY(b->wait(20000));
    QVERIFY(firstOk);
    QVERIFY(secondOk);
    QCOMPARE(firstRead, first);
    QCOMPARE(secondRead, second);
}

void TestLibEeprom::trsWords_data()
{
    QTest::addColumn<bool>("write");
    QTest::addColumn<uint>("address");
    // Read: the memory there beforehand. Write: the data.
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<uint>("length");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QStringList>("seen");

    const QByteArray four = Bytes({0x21, 0x43, 0x65, 0x87});
    QTest::newRow("read: odd length") << false << 0x200u << four << 3u << "" << 0 << QByteArray(3, '\0') << QStringList();
    QTest::newRow("read: 1024 bytes") << false << 0x200u << four << 1024u << "" << 0 << QByteArray(1024, '\0') << QStringList();
    QTest::newRow("read: nothing") << false << 0x200u << four << 0u << "" << 1 << QByteArray() << QStringList();
    QTest::newRow("read: two words") << false << 0x200u << four << 4u << "" << 1 << four << QStringList{TrsRead(0x100), TrsRead(0x101)};
    QTest::newRow("read: answered one byte a packet") << false << 0x200u << four << 4u << "bytewise" << 1 << four
                                                      << QStringList{TrsRead(0x100), TrsRead(0x101)};
    QTest::newRow("write: odd length") << true << 0x206u << Bytes({1, 2, 3}) << 3u << "" << 0 << QByteArray(3, '\0') << QStringList();
    QTest::newRow("write: the restart command, not answered") << true << 0x204u << Bytes({0x11, 0xB0}) << 2u << "" << 1
                                                              << QByteArray() << QStringList{TrsWrite(0x102, 0x11, 0xB0)};
    QTest::newRow("write: the same bytes elsewhere, answered") << true << 0x206u << Bytes({0x11, 0xB0}) << 2u << "" << 1
                                                               << Bytes({0x11, 0xB0}) << QStringList{TrsWrite(0x103, 0x11, 0xB0)};
    QTest::newRow("write: answers without 0x06") << true << 0x206u << Bytes({0x11, 0xB0}) << 2u << "nak" << 0 << QByteArray()
                                                 << Times(11, {TrsWrite(0x103, 0x11, 0xB0)});
    QTest::newRow("write: a lone 0x06 is no answer") << true << 0x206u << Bytes({0x11, 0xB0}) << 2u << "lone06" << 0
                                                     << QByteArray() << Times(11, {TrsWrite(0x103, 0x11, 0xB0)});
}

void TestLibEeprom::trsWords()
{
    QFETCH(bool, write);
    QFETCH(uint, address);
    QFETCH(QByteArray, data);
    QFETCH(uint, length);
    QFETCH(QString, fault);
    QFETCH(int, result);
    QFETCH(QByteArray, expected);
    QFETCH(QStringList, seen);
    const int id = hostId(Trs);
    QVERIFY(prepare(Trs, address, write ? QByteArray(data.size(), '\0') : data, fault));

    QByteArray buffer(int(length), '\0');
    // The eleven waits of a write nobody acknowledges, kept short.
    HXEepromTimings::trsWriteMs = fault.isEmpty() ? 300 : 100;
    const int done = write ? HXApiWriteTRSEEPROM(handle(Trs), reinterpret_cast<unsigned char*>(data.data()), address, length)
                           : HXApiReadTRSEEPROM(handle(Trs), buffer.data(), address, length);
    HXEepromTimings::trsWriteMs = 300;
    QCOMPARE(done, result);
    if (write)
        QCOMPARE(host().memory(id, int(address), expected.size()), expected);
    else
        QCOMPARE(buffer, expected);
    QCOMPARE(host().seen(id), seen);
}

void TestLibEeprom::trsOptions()
{
    const int id = hostId(Trs);
    QCOMPARE(HXApiSetTRSControllerOption(handle(Trs), 0x101, 1), 0);
    QCOMPARE(HXApiSetTRSControllerOption(handle(Trs), 0x300, 0), 0);
    short value = 0;
    QCOMPARE(HXApiGetTRSControllerOption(handle(Trs), 0x104, &value), 0);
    QCOMPARE(host().seen(id), QStringList());

    // Recalibrate: the command word into the option's word.
    QCOMPARE(HXApiSetTRSControllerOption(handle(Trs), 0x101, 0), 1);
    QCOMPARE(host().seen(id), QStringList{TrsWrite(0x101, 0x11, 0xD0)});

    // A setting's word: written low byte first, read back the same.
    QCOMPARE(HXApiSetTRSControllerOption(handle(Trs), 0x205, 0x12345), 1);
    QCOMPARE(host().memory(id, 0x40A, 2), Bytes({0x45, 0x23}));
    QCOMPARE(HXApiGetTRSControllerOption(handle(Trs), 0x205, &value), 1);
    QCOMPARE(value, short(0x2345));

    // The quick probe of a controller that does not answer: 4 requests, the value cleared first.
    QVERIFY(host().fault(id, "silent"));
    theFaults << "silent";
    host().clear();
    value = 0x00FF;
    HXEepromTimings::trsReadMs = 200;
    const unsigned short probed = HXApiGetTRSControllerOption(handle(Trs), 0x100, &value);
    HXEepromTimings::trsReadMs = 1000;
    QCOMPARE(probed, (unsigned short)0);
    QCOMPARE(value, short(0));
    QCOMPARE(host().seen(id), Times(4, {TrsRead(0x100)}));

    // Without the daemon both refuse at once.
    HXApiClose();
    QCOMPARE(HXApiGetTRSControllerOption(handle(Trs), 0x205, &value), 0);
    QCOMPARE(HXApiSetTRSControllerOption(handle(Trs), 0x205, 1), 0);
    HXApiOpen();
    QVERIFY(waitUntilConnected());
}

// On another port no request could be answered: the call fails at once.
void TestLibEeprom::trsOnlyOverUsb()
{
    QCOMPARE(HXApiSetSetting(handle(Trs), QStringLiteral("port_type"), QStringLiteral("serial"), 1), 1);
    unsigned char buffer[2] = {};
    const unsigned short read = HXApiReadTRSEEPROM(handle(Trs), buffer, 0x200, 2);
    const unsigned short written = HXApiWriteTRSEEPROM(handle(Trs), buffer, 0x200, 2);
    QCOMPARE(HXApiRemove(handle(Trs), "port_type"), 1);
    QCOMPARE(read, (unsigned short)0);
    QCOMPARE(written, (unsigned short)0);
    QCOMPARE(host().seen(hostId(Trs)), QStringList());
    QCOMPARE(HXApiGetSetting(handle(Trs), QStringLiteral("port_type")), QString("usb"));
}

void TestLibEeprom::trsReadGivesTheMousePortBack()
{
    unsigned char buffer[2] = {};
    QCOMPARE(HXApiReadTRSEEPROM(handle(Trs), buffer, 0x200, 2), 1);
    QVERIFY(nextTouchMovesThePointer(Trs));

    QVERIFY(host().fault(hostId(Trs), "silent"));
    theFaults << "silent";
    HXEepromTimings::trsReadMs = 100;
    const unsigned short read = HXApiReadTRSEEPROM(handle(Trs), buffer, 0x200, 2);
    HXEepromTimings::trsReadMs = 1000;
    QCOMPARE(read, (unsigned short)0);
    QVERIFY(nextTouchMovesThePointer(Trs));
}

// The states a firmware update walks through: the bootloader's mode and status words, its
// unlock packet on endpoint 3, and the restart back into the application.
void TestLibEeprom::trsBootloader()
{
    short value = 0;
    QCOMPARE(HXApiGetTRSControllerOption(handle(Trs), 0x108, &value), 1);
    QCOMPARE(value, short(3));
    QCOMPARE(HXApiSetTRSControllerOption(handle(Trs), 0x108, 0xA001), 1);
    QCOMPARE(HXApiGetTRSControllerOption(handle(Trs), 0x108, &value), 1);
    QCOMPARE(value, short(1));
    QCOMPARE(HXApiGetTRSControllerOption(handle(Trs), 0x108, &value), 1);
    QCOMPARE(value, short(2));
    QCOMPARE(HXApiGetTRSControllerOption(handle(Trs), 0x109, &value), 1);
    QCOMPARE(value, short(1));

    QString unlock = QStringLiteral("[HEX][USB idx=1 ep=03]81 01 02 ");
    unlock += QStringLiteral("DC AA ") + QStringLiteral("00 ").repeated(59) + QStringLiteral("[END]");
    QByteArray response;
    QCOMPARE(HXApiSendLegacyMacroSynchronous(handle(Trs), unlock, response), 1);
    QCOMPARE(HXApiGetTRSControllerOption(handle(Trs), 0x109, &value), 1);
    QCOMPARE(value, short(2));

    QCOMPARE(HXApiSetTRSControllerOption(handle(Trs), 0x102, 0), 1);
    QCOMPARE(HXApiGetTRSControllerOption(handle(Trs), 0x108, &value), 1);
    QCOMPARE(value, short(3));
}

QTEST_GUILESS_MAIN(TestLibEeprom)
#include "tst_libeeprom.moc"
