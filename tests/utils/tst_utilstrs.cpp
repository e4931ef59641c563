// The utility's TRS commands against an emulated TRS controller (the daemon with the scripted
// USB host): every option word read and the writable ones set, the controller's commands, the
// ports the commands refuse or warn about, the debug output until Ctrl+C, the golden references
// as the controller ends them, and the firmware update from a short file and a frame the
// controller fails; in-process with short waits, the firmware update's whole run, the bounded
// wait for a frame's status and the references' time-out.

#include "utilstest.h"

#include "emulatedcontrollers.h"

#include "utils/utilscommands.h"
#include "utils/utilstrs.h"

#include <QFile>
#include <QTemporaryDir>

using namespace utilstest;

namespace {
// A device of another family, a USB one that is not connected, one on a serial port.
const unsigned char kOtherFamily = 3;
const unsigned char kAbsent = 5;
// Is given the TRS protocol in initTestCase() like kAbsent, so that commands for it get past the
// check of the family and meet the check of the port.
const unsigned char kSerial = 6;
// A byte address in the controller's memory. Elsewhere the addresses are written as a word number
// times two.
const int kReferencesState = 0x214;

// The two bytes of a word as the controller's memory holds them, low byte first: 300 is 0x012C and
// gives 2C 01.
QByteArray Word(quint16 value)
{
    return QByteArray(1, char(value & 0xFF)) + char(value >> 8);
}

// What a firmware update prints before its first star. The scale is 50 characters wide, so the 50
// stars of a complete file end exactly below its last bar.
const QByteArray kIntro = "Updating firmware\nWarning:  Do not disconnect as this will damage the controller\n"
                          "|--------|---------|---------|---------|---------|\n";

// Turns command words into the UTF-8 form that DoTRS() takes, for the runs inside this process.
Words WordsOf(const QStringList& list)
{
    Words words;
    for (const QString& word : list)
        words << word.toUtf8();
    return words;
}

// The short waits of the in-process runs, and the controller's defaults back afterwards.
class ShortWaits
{
public:
    // The timings are static members, so they change for this process only. A utility started by
    // run() keeps its normal waits.
    ShortWaits()
    {
        TrsTimings::secondMs = 1;
        TrsTimings::unlockMs = 1;
        TrsTimings::packetPauseMs = 0;
        TrsTimings::refsPollMs = 1;
    }
    // Puts back fixed values, not the ones found by the constructor, so two of these objects must
    // not overlap. It also runs when a failed comparison leaves the test early.
    ~ShortWaits()
    {
        TrsTimings::secondMs = 1000;
        TrsTimings::unlockMs = 2000;
        TrsTimings::packetPauseMs = 7;
        TrsTimings::refsPollMs = 100;
    }
};
}

// One emulated controller serves all tests. init() puts it back before each test and each data
// row, the utility or DoTRS() runs a command, and the test then looks at the output, at the
// controller's memory and at the log of requests it has received.
class TestUtilsTrs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void optionsRead_data();
    void optionsRead();
    void optionsSet();
    void refusals_data();
    void refusals();
    void commands();
    void debugOutput();
    void goldenReferences_data();
    void goldenReferences();
    void firmwareFromTheCommandLine_data();
    void firmwareFromTheCommandLine();
    void firmwareUpdate_data();
    void firmwareUpdate();
    void goldenReferencesTimeOut();

private:
    // Puts the selector for the TRS controller before a command; its handle is known only once the
    // rig has started.
    QStringList on(const QStringList& words) const { return On(theTrs, words); }
    // The frame and unlock packets the controller received.
    QStringList packets();
    QString firmwareFile(const QByteArray& text);

    // Owns the daemon as well; theDaemon is a plain pointer into it and is valid only as long as
    // the rig exists.
    std::unique_ptr<EmulatedControllers> theRig;
    DaemonProcess* theDaemon = nullptr;
    unsigned char theTrs = 0;
    // The emulated USB host's number for the controller whose handle in the driver is theTrs.
    // Faults, memory and the log go by this number, commands and settings by the handle.
    int theTrsId = 0;
    QTemporaryDir theFolder;
};

void TestUtilsTrs::initTestCase()
{
    theRig = std::make_unique<EmulatedControllers>(QStringList{"trs"});
    theDaemon = &theRig->daemon();
    // Creates the database first, so that the rows below have tables to go into before the rig
    // starts.
    QCOMPARE(theDaemon->run({"-dbinitonly"}), 0);
    AddVirtualDevices(*theDaemon, {kOtherFamily, kSerial});
    sqlOnFile(theDaemon->databaseFile(), {"insert into vorn_connection (id, id_vorn_controller, connection_key) values "
                                          "(5, 1, 'abc:1234..bus:0009-port:0009.')"});
    QVERIFY(LibraryTarget::useInThisProcess(*theDaemon));
    QVERIFY2(theRig->start(), qPrintable(theRig->error()));
    // The handle and the host's number are asked for after start(), as both belong to the running
    // controller.
    theTrs = uchar(theRig->handle(0));
    theTrsId = theRig->hostId(0);
    HXApiOpen();
    QVERIFY(apitest::waitUntilConnected());
    // Without the TRS protocol these two would be refused as the wrong controller type, and the
    // rows about the missing connection and the serial port would test nothing.
    for (const unsigned char handle : {kAbsent, kSerial})
        QCOMPARE(HXApiSetSetting(handle, "eeprom.protocol", "trs", 1), 1);
    QCOMPARE(HXApiSetSetting(kSerial, "port_type", "rs232", 1), 1);
    QCOMPARE(HXApiSetSetting(kOtherFamily, "eeprom.protocol", "tpk", 1), 1);
}

void TestUtilsTrs::cleanupTestCase()
{
    HXApiClose();
    if (theDaemon)
        QVERIFY(theDaemon->stop());
}

// Qt Test calls this before every data row too, so faults, memory and log entries of one row do
// not reach the next.
void TestUtilsTrs::init()
{
    // The controller in its application, no fault, nothing seen.
    for (const char* fault : {"crc", "accepted", "refsfailed", "refsinit", "refsbusy"})
        QVERIFY(theRig->host().fault(theTrsId, fault, false));
    // The same word that commands() finds at 2 after "trsisp" and back at 3 after "trsrestart".
    QVERIFY(theRig->host().store(theTrsId, 0x108 * 2, Word(3)));
    QVERIFY(theRig->host().store(theTrsId, kReferencesState, Word(0)));
    // Empties the log after the preparation, so that what a test finds there comes from its own
    // command.
    theRig->host().clear();
    // Read by the runs inside this process, which give no selector; utilities started by run() get
    // theirs from on().
    gSelectedDevice = theTrs;
    rununtilctrlc = 1;
}

// Picks the packets out of the log and cuts off what follows the payload. In "out 03 81..." the
// packet begins at character 7, and its third byte, at character 11, is the payload length. Three
// header bytes make 6 hex digits and each payload byte 2 more: for "810102dcaa" the length is 2,
// so 6 + 4 = 10 digits stay.
QStringList TestUtilsTrs::packets()
{
    QStringList out;
    for (const QString& entry : theRig->host().seen(theTrsId)) {
        if (entry.startsWith("out 03 81"))
            out << entry.mid(7).left(6 + 2 * quint8(QByteArray::fromHex(entry.mid(11, 2).toLatin1()).at(0)));
    }
    return out;
}

// Writes the text to a new file and returns its path, or a null string if writing fails. The
// counter keeps a row from finding the file of an earlier one.
QString TestUtilsTrs::firmwareFile(const QByteArray& text)
{
    static int files = 0;
    const QString path = theFolder.filePath(QString("firmware%1.enc").arg(++files));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return QString();
    return path;
}

void TestUtilsTrs::optionsRead_data()
{
    // Each code is the number of a 16-bit word in the controller's memory; its byte address is
    // twice that.
    QTest::addColumn<QString>("option");
    QTest::addColumn<int>("code");
    const QList<std::pair<const char*, int>> options{
        {"family_code", 256},      {"matrix_size", 261},    {"firmware_version", 262},         {"status", 263},
        {"touch_threshold", 512},  {"touch_gain", 513},     {"touch_detect_integration", 514}, {"adapt_threshold", 515},
        {"filter_limit", 516},     {"reported_touches", 517}, {"switch_xy", 518},              {"invert_x", 519},
        {"invert_y", 520},         {"x_resolution", 521},   {"y_resolution", 522}};
    for (const auto& [option, code] : options)
        QTest::newRow(option) << option << code;
}

void TestUtilsTrs::optionsRead()
{
    QFETCH(QString, option);
    // Code 256 gives 33536, which a signed word could not hold. Code 512 gives 67072, cut to 16
    // bits as 1536.
    QFETCH(int, code);
    // A value of each option's own, above 32767 for some: the words are unsigned.
    const quint16 value = quint16(code * 131);
    QVERIFY(theRig->host().store(theTrsId, code * 2, Word(value)));
    const Run result = run(*theDaemon, on({"trsget", option}));
    QCOMPARE(result.out, QByteArray::number(value) + "\n");
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.status, 0);
}

void TestUtilsTrs::optionsSet()
{
    Run result = run(*theDaemon, on({"trsset", "touch_threshold", "300"}));
    QCOMPARE(result.out + result.err, QByteArray());
    QCOMPARE(result.status, 0);
    // The value is checked in the controller's memory, not with "trsget", so an error shared by
    // reading and writing could not hide.
    QCOMPARE(theRig->host().memory(theTrsId, 512 * 2, 2), Word(300));
    // The low 16 bits of the value.
    result = run(*theDaemon, on({"trsset", "y_resolution", "70000"}));
    QCOMPARE(result.status, 0);
    // 70000 is 65536 + 4464, so 4464 is stored and the command reports no error.
    QCOMPARE(theRig->host().memory(theTrsId, 522 * 2, 2), Word(70000 & 0xFFFF));
    // The family code is read-only: the client API refuses it.
    theRig->host().clear();
    result = run(*theDaemon, on({"trsset", "family_code", "5"}));
    QCOMPARE(result.err, QByteArray("Set failed\n"));
    QCOMPARE(result.status, 255);
    // Not a single request in the log: the write was refused before it reached the controller.
    QCOMPARE(theRig->host().seen(theTrsId), QStringList());
}

void TestUtilsTrs::refusals_data()
{
    QTest::addColumn<int>("device"); // 0: the TRS controller
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QByteArray>("err"); // "usage": the usage text
    QTest::addColumn<QByteArray>("out");

    const QByteArray usage = "usage";
    // The number of words is right here, so the option table decides. With too few or too many
    // words, as in the rows below, the usage text comes instead.
    QTest::newRow("option word outside the table") << 0 << QStringList{"trsget", "speed"} << QByteArray("Invalid option\n") << QByteArray();
    QTest::newRow("set of an unknown option") << 0 << QStringList{"trsset", "speed", "1"} << QByteArray("Invalid option\n") << QByteArray();
    QTest::newRow("get without an option") << 0 << QStringList{"trsget"} << usage << QByteArray();
    QTest::newRow("set without a value") << 0 << QStringList{"trsset", "touch_gain"} << usage << QByteArray();
    QTest::newRow("restart with a word") << 0 << QStringList{"trsrestart", "now"} << usage << QByteArray();
    QTest::newRow("debug without its kind") << 0 << QStringList{"trsdebug"} << usage << QByteArray();
    QTest::newRow("debug of another kind") << 0 << QStringList{"trsdebug", "deltas"} << usage << QByteArray();
    QTest::newRow("update without a file") << 0 << QStringList{"trs_mxt_fw_update"} << usage << QByteArray();
    // "status" is a valid option, so only the controller type can be the reason for the refusal.
    QTest::newRow("another family") << int(kOtherFamily) << QStringList{"trsget", "status"} << QByteArray("Incorrect controller type\n")
                                    << QByteArray();
    QTest::newRow("not connected") << int(kAbsent) << QStringList{"trsselftest"} << QByteArray("\nController not detected\n")
                                   << QByteArray();
    // The warning, then the command: the client API reaches TRS words over USB only.
    QTest::newRow("serial port") << int(kSerial) << QStringList{"trsget", "status"}
                                 << QByteArray("\nrs232 device not supported\nGet failed\n") << QByteArray();
}

void TestUtilsTrs::refusals()
{
    QFETCH(int, device);
    QFETCH(QStringList, words);
    QFETCH(QByteArray, err);
    QFETCH(QByteArray, out);
    const Run result = run(*theDaemon, On(device == 0 ? theTrs : uchar(device), words));
    // In these rows "out" is not compared; ExpectUsage() does the checking.
    if (err == "usage") {
        ExpectUsage(result);
    } else {
        QCOMPARE(result.err, err);
        QCOMPARE(result.out, out);
        QCOMPARE(result.status, 255);
    }
    // Holds for every row, those for other devices included: a refused command sends the TRS
    // controller nothing.
    QCOMPARE(theRig->host().seen(theTrsId), QStringList());
}

void TestUtilsTrs::commands()
{
    // Compares a complete log entry: the beginning is common to these commands, and the argument
    // adds the four bytes that differ.
    const auto wrote = [this](const QString& request) {
        return theRig->host().seen(theTrsId).contains("control 20 00 0000 0000 0007 0a0557" + request);
    };
    Run result = run(*theDaemon, on({"trsrecalibrate"}));
    QCOMPARE(result.out + result.err, QByteArray());
    QCOMPARE(result.status, 0);
    QVERIFY(wrote("010111d0"));

    result = run(*theDaemon, on({"trsselftest"}));
    QCOMPARE(result.out, QByteArray("254\n"));
    QCOMPARE(result.status, 0);
    QVERIFY(wrote("0301511e"));

    // Neither is answered; the outcome is not looked at.
    result = run(*theDaemon, on({"trsisp"}));
    QCOMPARE(result.out + result.err, QByteArray());
    QCOMPARE(result.status, 0);
    QVERIFY(wrote("04010fd0"));
    // Must be read before "trsrestart", which sets the word back to 3. Only the change from 2 to 3
    // shows that both commands worked.
    QCOMPARE(theRig->host().memory(theTrsId, 0x108 * 2, 2), Word(2));
    result = run(*theDaemon, on({"trsrestart"}));
    QCOMPARE(result.status, 0);
    QVERIFY(wrote("020111b0"));
    QCOMPARE(theRig->host().memory(theTrsId, 0x108 * 2, 2), Word(3));
}

void TestUtilsTrs::debugOutput()
{
    Utility debug(*theDaemon, on({"trsdebug", "refs"}));
    // The controller's answer to the debug switch comes first, as raw bytes like any other.
    QVERIFY(debug.waitForOutput("06 77 12 01 01 C0 00 "));
    QCOMPARE(theRig->host().memory(theTrsId, 274 * 2, 2), Word(0xC001));
    QCOMPARE(HXApiPostPacketBytes(theTrs, "a0 a1 a2 a3 a4 a5 a6 a7 a8 a9"), 1);
    QCOMPARE(HXApiPostPacketBytes(theTrs, "b0 b1 b2 b3 b4 b5 b6 b7 b8 b9"), 1);
    // "B9 " ends the second packet. An interrupt before it has been printed could cut the output
    // short.
    QVERIFY(debug.waitForOutput("B9 "));
    debug.interrupt();
    const Run result = debug.finish();
    // Lines do not follow packets: the 7 bytes of the answer and the 10 of the first packet share
    // a line, and the break comes only before the second packet.
    QCOMPARE(result.out, QByteArray("06 77 12 01 01 C0 00 A0 A1 A2 A3 A4 A5 A6 A7 A8 A9 \r\n"
                                    "B0 B1 B2 B3 B4 B5 B6 B7 B8 B9 "));
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.status, 0);
    // Read after finish(), so it shows the state in which the ended command leaves the controller.
    QCOMPARE(theRig->host().memory(theTrsId, 268 * 2, 2), Word(0xC001));
}

void TestUtilsTrs::goldenReferences_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("state"); // before the command
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<int>("status");

    // The result goes to the standard output without a line break, for failures too. Only the
    // refusal of a busy controller is an error message.
    QTest::newRow("done") << "" << 0 << QByteArray("Success!") << QByteArray() << 0;
    QTest::newRow("failed") << "refsfailed" << 0 << QByteArray("Failed!") << QByteArray() << 255;
    QTest::newRow("back to the initial state") << "refsinit" << 0 << QByteArray("unexpected state \"INIT\"") << QByteArray() << 255;
    // State 1 is stored before the command starts. The faults in the rows above act only once the
    // command is under way.
    QTest::newRow("busy before") << "" << 1 << QByteArray() << QByteArray("device is busy\n") << 255;
}

void TestUtilsTrs::goldenReferences()
{
    QFETCH(QString, fault);
    QFETCH(int, state);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QFETCH(int, status);
    if (!fault.isEmpty())
        QVERIFY(theRig->host().fault(theTrsId, fault));
    // Overwrites the zero from init(); for all rows but the busy one it is zero again.
    QVERIFY(theRig->host().store(theTrsId, kReferencesState, Word(quint16(state))));
    const Run result = run(*theDaemon, on({"trs_create_gld_refs"}));
    QCOMPARE(result.out, out);
    QCOMPARE(result.err, err);
    QCOMPARE(result.status, status);
    // The command word is written only when the controller is not busy.
    QCOMPARE(theRig->host().memory(theTrsId, 0x216, 2), state == 1 ? Word(0) : Word(0xA005));
    // init() does not reset this word. Without this line the busy row would find the 0xA005 of the
    // row before it and fail.
    QVERIFY(theRig->host().store(theTrsId, 0x216, Word(0)));
}

void TestUtilsTrs::firmwareFromTheCommandLine_data()
{
    QTest::addColumn<QByteArray>("file"); // "": none
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<QStringList>("packets");

    // The empty packet list shows that the file is opened before the controller is unlocked: a
    // wrong path leaves the controller alone.
    QTest::newRow("no file") << QByteArray() << "" << QByteArray() << QByteArray("File not found\n") << QStringList();
    // A frame begins with its size in four hex digits. Three are too few, but by then the unlock
    // packet has gone out.
    QTest::newRow("three characters") << QByteArray("000") << "" << kIntro << QByteArray("\nUnexpected end of file\n")
                                      << QStringList{"810102dcaa"};
    // The size announces 4 bytes, that is 8 digits, and only 4 follow. The first 4 of 8 characters
    // are half of the file, hence 25 stars. No data packet is sent, because a frame is read
    // completely first.
    QTest::newRow("frame cut short") << QByteArray("0004ABCD") << "" << kIntro + QByteArray(25, '*')
                                     << QByteArray("Unexpected end of file\n")
                                     << QStringList{"810102dcaa"};
    // The payload is 4 bytes long because the size 0002 is sent along with the data. The stars
    // stop at 25, since the frame fails before its end is counted.
    QTest::newRow("CRC of a frame") << QByteArray("0002ABcd") << "crc" << kIntro + QByteArray(25, '*')
                                    << QByteArray("\nCRC error reported by controller\n")
                                    << QStringList{"810102dcaa", "8102040002abcd"};
}

void TestUtilsTrs::firmwareFromTheCommandLine()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, fault);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QFETCH(QStringList, packets);
    if (!fault.isEmpty())
        QVERIFY(theRig->host().fault(theTrsId, fault));
    // An empty "file" column means a path where nothing exists, not an empty file.
    const QString path = file.isEmpty() ? theFolder.filePath("missing.enc") : firmwareFile(file);
    const Run result = run(*theDaemon, on({"trs_mxt_fw_update", path}));
    QCOMPARE(result.out, out);
    QCOMPARE(result.err, err);
    QCOMPARE(result.status, 255);
    // The local variable hides the method of the same name, so the call needs "this->".
    QCOMPARE(this->packets(), packets);
    // Stopped before its end: no restart.
    QVERIFY(!theRig->host().seen(theTrsId).contains("control 20 00 0000 0000 0007 0a0557020111b0"));
}

void TestUtilsTrs::firmwareUpdate_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("interrupted");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("packets");

    // A frame of 60 bytes (two packets) and one of 2; the stars follow the file position.
    const QByteArray first = QByteArray("003C") + QByteArray(60, 'a').toHex();
    const QByteArray frames = first + "0002FFee";
    // The rows with this text expect 31 dots, one for each step of the waiting time, and then the
    // result.
    const QByteArray waited = "\nwaiting for controller\n\n" + QByteArray(20 + 5 + 1 + 5, '.') + "\nUpdate successful\n";
    const QString lastPacket = "8104040002ffee";
    // Size and data of the first frame are 62 bytes, and a packet carries at most 60 of them. The
    // first takes the size and 58 data bytes (116 digits), the second the last 2. The second byte
    // of each packet counts upwards, with the unlock packet as 01, and goes on counting across
    // frames.
    QStringList sent{"810102dcaa", "81023c003c" + QString(first.mid(4, 116)).toLower(),
                     "810302" + QString(first.mid(120)).toLower(), lastPacket};
    QTest::newRow("two frames") << frames << "" << false << kIntro + QByteArray(50, '*') + waited << QByteArray() << 0 << sent;
    // With the same fault as in the last two rows the controller never asks for more data. After
    // the only frame nothing more is needed, so the update goes on to the restart.
    QTest::newRow("accepted at the end of the file") << QByteArray("0002FFee") << "accepted" << false
                                                     << kIntro + QByteArray(50, '*') + waited << QByteArray() << 0
                                                     << QStringList{"810102dcaa", "8102040002ffee"};
    // An update the controller does not start from is a failed update.
    QTest::newRow("still in the bootloader after the restart")
        << frames << "norestart" << false << kIntro + QByteArray(50, '*') + QByteArray(waited).replace("\nUpdate successful\n", "")
        << QByteArray("\nUpdate failed\n") << 255 << sent;
    // The rows above have their own copies of the list. In the rows below the wait after the first
    // frame fails, so the second frame is never sent.
    sent.removeLast();
    const QByteArray gaveUp = "\nGave up waiting for TRS_MXT_STATUS_WAITING_FRAME_DATA after the frame\n";
    // One star: after the size, 4 of 132 characters are read, and 50 * 4 / 132 is 1.5, rounded
    // down.
    QTest::newRow("accepted before the end: the wait is bounded")
        << frames << "accepted" << false << kIntro + QByteArray(1, '*') << gaveUp << 255 << sent;
    // Output and status are those of the row above; only the cause of the end differs.
    QTest::newRow("Ctrl+C ends the wait") << frames << "accepted" << true << kIntro + QByteArray(1, '*') << gaveUp << 255 << sent;
}

void TestUtilsTrs::firmwareUpdate()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, fault);
    QFETCH(bool, interrupted);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QFETCH(int, status);
    QFETCH(QStringList, packets);
    if (!fault.isEmpty())
        QVERIFY(theRig->host().fault(theTrsId, fault));
    const QString path = firmwareFile(file);
    // Must exist before the command starts and until it has returned, as the waits are read while
    // it runs.
    ShortWaits waits;
    // Set before the run: the command finds Ctrl+C pressed at the frame's first wait.
    if (interrupted)
        rununtilctrlc = 0;
    const Run result = inProcess([&] { return DoTRS(WordsOf({"trs_mxt_fw_update", path})); });
    // Allows waiting again at once, before any comparison can end the test early.
    rununtilctrlc = 1;
    QCOMPARE(result.out, out);
    QCOMPARE(result.err, err);
    // DoTRS() returns -1 directly. The 255 in the table is how the same value looks as the exit
    // status of a process, which keeps 8 bits.
    QCOMPARE(result.status, status == 255 ? -1 : status);
    QCOMPARE(this->packets(), packets);
    // The restart request is sent exactly when the command has announced the waiting, so also in
    // the row where the controller then stays in its bootloader.
    QCOMPARE(theRig->host().seen(theTrsId).contains("control 20 00 0000 0000 0007 0a0557020111b0"),
             out.contains("waiting for controller"));
}

void TestUtilsTrs::goldenReferencesTimeOut()
{
    // The controller stays busy for good, so only the command's own limit can end the polling.
    QVERIFY(theRig->host().fault(theTrsId, "refsbusy"));
    ShortWaits waits;
    // With a poll every millisecond instead of every 100 the limit is reached quickly. The device
    // comes from init(), as no selector is given.
    const Run result = inProcess([] { return DoTRS(WordsOf({"trs_create_gld_refs"})); });
    QCOMPARE(result.out, QByteArray("Timed out!"));
    QCOMPARE(result.err, QByteArray());
    // A time-out is a failure like the others, although its message goes to the standard output.
    QCOMPARE(result.status, -1);
}

QTEST_MAIN(TestUtilsTrs)
#include "tst_utilstrs.moc"
