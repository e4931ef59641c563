// Recording, playback and test touches of the utility against the real daemon with virtual
// devices: the record file's lines from posted records and its end after an idle time, the
// files that cannot be opened, playback's pace, a raw log replayed into a device, the circle of
// injected touches, and a notification reaching a client.

#include "utilstest.h"

#include "utils/utilscommands.h"

#include <QFile>
#include <QTemporaryDir>

#include <thread>

using namespace utilstest;

namespace {
const unsigned char kDevice = 3;

// Stands for a finger going down or up. It carries no position, so the recording has to combine it
// with the last one it saw.
_PointerEvent Logical(bool touching)
{
    _PointerEvent event = apitest::record(_EventTypeLogicalEvent, kDevice);
    event._pe._logicalEvent.button = touching ? 1 : 0;
    return event;
}

_PointerEvent Position(int rx, int ry, int stylus)
{
    _PointerEvent event = apitest::record(_EventTypeXY, kDevice);
    event.stylus = quint8(stylus);
    event._pe._xyEvent.rx = rx;
    event._pe._xyEvent.ry = ry;
    event._pe._xyEvent.cx = 99; // not written
    return event;
}

// A missing file reads as empty, which lets a test poll for the first line before the recording
// has created the file.
QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opening for writing empties an existing file; a short write counts as a failure too.
bool WriteFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// "record" run in this process on a thread of its own, so that its idle end can be shortened
// while the test posts records meanwhile.
class Recording
{
public:
    // The thread starts here and works on this object, so the object has to stay where it is until
    // the thread has been joined. The path is captured by value and does not depend on the
    // caller's string.
    explicit Recording(const QString& path)
        : theThread([this, path] {
            theResult = inProcess([&] { return DoRecord({"record", QFile::encodeName(path)}); });
        })
    {
    }
    // A failing check leaves the test before finish is called. Destroying a std::thread that is
    // still joinable would end the whole program, so the recording is waited for here.
    ~Recording()
    {
        if (theThread.joinable())
            theThread.join();
    }
    // To be called once, since joining a second time throws. The result is written by the thread
    // and may be read only after the join.
    Run finish()
    {
        theThread.join();
        return theResult;
    }

private:
    // Declared before the thread: members are initialised in this order, and the thread writes
    // here as soon as it runs.
    Run theResult;
    std::thread theThread;
};
}

class TestUtilsRecording : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void recordWritesALinePerRecord();
    void recordWithoutRecordsEndsEmpty();
    void filesThatCannotBeOpened_data();
    void filesThatCannotBeOpened();
    void playbackOnlyPaces();
    void playbackRawPostsThePackets();
    void playbackRawFailures_data();
    void playbackRawFailures();
    void selfTestCircle();
    void selfTestPatterns();
    void notifyReachesAClient();

private:
    std::unique_ptr<DaemonProcess> theDaemon;
    // Holds the files of the tests below under different names and is deleted with the test
    // object.
    QTemporaryDir theFolder;
};

void TestUtilsRecording::initTestCase()
{
    theDaemon = StartDaemon([](DaemonProcess& daemon) { AddVirtualDevices(daemon, {kDevice}); });
    QVERIFY(theDaemon);
}

void TestUtilsRecording::cleanupTestCase()
{
    HXApiClose();
    if (theDaemon)
        QVERIFY(theDaemon->stop());
}

void TestUtilsRecording::recordWritesALinePerRecord()
{
    const QString path = theFolder.filePath("touches.txt");
    // Long enough for the records posted below to arrive on a loaded machine.
    gRecordIdleMs = 3000;
    // The idle time is a global that the recording thread reads, so it is set before the thread
    // starts.
    Recording record(path);
    // Touching before any position: the line holds zeros but for the touching state. Posted
    // until the recording has registered, so that line may come more than once.
    bool posted = true;
    QElapsedTimer timer;
    timer.start();
    // A first line in the file shows that the recording receives records. The limit of 15 seconds
    // ends the loop if none ever appears.
    while (posted && Contents(path).isEmpty() && timer.elapsed() < 15000) {
        const _PointerEvent touching = Logical(true);
        posted = HXApiPostPointerEvent(&touching) == 1;
        QTest::qWait(100);
    }
    // Traced through the recording: the first position comes while touching and gives
    // "...,700,2,1,0"; the lift repeats that position with a touching state of 0; the next
    // position gives "10,20,1,0,0". The digitiser record adds no line.
    const QList<_PointerEvent> records{Position(-1, 700, 2), Logical(false), Position(10, 20, 1),
                                       apitest::record(_EventTypeDigitiserEvent, kDevice)};
    for (const _PointerEvent& event : records)
        posted = posted && HXApiPostPointerEvent(&event) == 1;
    // Started again after the last record, so the time measured up to the end is the idle time and
    // not the posting.
    timer.restart();
    const Run result = record.finish();
    QVERIFY(posted);
    QVERIFY2(timer.elapsed() >= gRecordIdleMs, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(result.out + result.err, QByteArray());
    QCOMPARE(result.status, 0);

    QByteArray lines = Contents(path);
    QVERIFY2(lines.startsWith("0,0,0,1,0\n"), lines.constData());
    // The line is ten bytes long with its newline. Copies from the polling above are removed, so
    // that the comparison starts at the first record of the list.
    while (lines.startsWith("0,0,0,1,0\n"))
        lines.remove(0, 10);
    // A raw x of -1 is written as an unsigned 64-bit number, 18446744073709551615.
    QCOMPARE(lines, QByteArray("18446744073709551615,700,2,1,0\n"
                               "18446744073709551615,700,2,0,0\n"
                               "10,20,1,0,0\n"));
}

void TestUtilsRecording::recordWithoutRecordsEndsEmpty()
{
    const QString path = theFolder.filePath("nothing.txt");
    // Old contents show that the recording empties the file even when it has nothing to write.
    QVERIFY(WriteFile(path, "left from before\n"));
    gRecordIdleMs = 500;
    QElapsedTimer timer;
    timer.start();
    const Run result = Recording(path).finish();
    QVERIFY2(timer.elapsed() >= gRecordIdleMs, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(result.status, 0);
    QVERIFY(QFile::exists(path));
    QCOMPARE(Contents(path), QByteArray());
}

void TestUtilsRecording::filesThatCannotBeOpened_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("record") << "record";
    QTest::newRow("playback") << "playback";
    QTest::newRow("playbackraw") << "playbackraw";
}

void TestUtilsRecording::filesThatCannotBeOpened()
{
    QFETCH(QString, command);
    // The folder does not exist, so the path fails for "record", which writes, as well as for the
    // two that read.
    const QString path = theFolder.filePath("no such folder/file.txt");
    const Run result = run(*theDaemon, {command, path});
    QCOMPARE(result.err, "Unable to open " + path.toLocal8Bit() + "\n");
    QCOMPARE(result.out, QByteArray());
    QCOMPARE(result.status, 255);
    // The same command without a file name is a matter of usage, not of opening.
    ExpectUsage(run(*theDaemon, {command}));
}

void TestUtilsRecording::playbackOnlyPaces()
{
    const QString path = theFolder.filePath("playback.txt");
    QVERIFY(WriteFile(path, "100,200,0,1,0\n300,400,0,1,0\n300,400,0,0,0\n"));
    apitest::RecordSink sink;
    // A mask with all bits set asks for records of any type from this device.
    QCOMPARE(HXApiRegisterEvent(kDevice, sink.context(), ~0UL, &apitest::RecordSink::callback), 1);
    QElapsedTimer timer;
    timer.start();
    const Run result = run(*theDaemon, {"playback", path});
    // Three lines take at least 60 ms, which is 20 ms a line.
    QVERIFY(timer.elapsed() >= 60);
    QCOMPARE(result.out + result.err, QByteArray());
    QCOMPARE(result.status, 0);
    // A touch of the device after the run arrives first: the playback sent nothing.
    QCOMPARE(HXApiInjectTouch(kDevice, 1, 1, 0, 0), 1);
    QVERIFY(sink.waitForCount(1));
    QVERIFY(sink.records().first().type != _EventTypeConfiguration);
    QCOMPARE(HXApiUnregisterEventContext(sink.context()), 1);
}

void TestUtilsRecording::playbackRawPostsThePackets()
{
    const QString path = theFolder.filePath("vorn.raw.txt");
    // Two of the lines are packets. The heading, the pause and the empty line must post nothing,
    // as the packets compared at the end show.
    QVERIFY(WriteFile(path, "-- from virtual Location x\n01 02 03 \n[pause]\n\n0A FF \n"));
    apitest::RecordSink raw;
    // Registered for device 0, that is for all devices, so a packet posted to the wrong one would
    // be seen and caught by the check of its handle.
    QCOMPARE(HXApiRegisterEvent(0, raw.context(), _EventTypeRaw, &apitest::RecordSink::callback), 1);
    QElapsedTimer timer;
    timer.start();
    const Run result = run(*theDaemon, {"device", QString::number(kDevice), "playbackraw", path});
    // The run has to last at least 5.1 seconds, most of it owed to the pause line.
    QVERIFY2(timer.elapsed() >= 5100, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(result.out + result.err, QByteArray());
    QCOMPARE(result.status, 0);
    QVERIFY(raw.waitForCount(2));
    QList<QByteArray> packets;
    for (const _PointerEvent& event : raw.records()) {
        QCOMPARE(int(event.hDevice), int(kDevice));
        // The length of the record says how many bytes of its data belong to the packet: 3 for the
        // first and 2 for the second.
        packets << QByteArray(reinterpret_cast<const char*>(event._pe._rawEvent.data), int(event.length));
    }
    QCOMPARE(packets, (QList<QByteArray>{QByteArray("\x01\x02\x03"), QByteArray("\x0A\xFF")}));
    // The context belongs to a sink that is local to this test, so the registration is taken back
    // before the sink goes out of scope.
    QCOMPARE(HXApiUnregisterEventContext(raw.context()), 1);
}

void TestUtilsRecording::playbackRawFailures_data()
{
    QTest::addColumn<QStringList>("selector");
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<QByteArray>("err"); // %1: the log's path
    QTest::addColumn<int>("posted");      // packets that reach the device

    const QStringList device{"device", QString::number(kDevice)};
    // One line of 100000 packet bytes: longer than any packet a transport reads.
    const QByteArray huge = QByteArray("01 ").repeated(100000) + "\n";
    QTest::newRow("no device to post to") << QStringList{"nodevice"} << QByteArray("01 02 \n")
                                          << QByteArray("Line 1 not posted: Device not found\n") << 0;
    // The first line is posted, the second stops the run and the "03" after it is not sent, hence
    // one packet. The long line holds 300001 bytes with its newline, more than the 196610 the
    // message names.
    QTest::newRow("a line longer than any packet")
        << device << "01 02 \n" + huge + "03 \n"
        << QByteArray("Line 2 is longer than any packet (196610 bytes): nothing more posted\n") << 1;
    QTest::newRow("no packet line") << device << QByteArray("[pause]\n\n") << QByteArray("No packet lines in %1\n") << 0;
}

void TestUtilsRecording::playbackRawFailures()
{
    QFETCH(QStringList, selector);
    QFETCH(QByteArray, log);
    QFETCH(QByteArray, err);
    QFETCH(int, posted);
    const QString path = theFolder.filePath("failing.raw.txt");
    QVERIFY(WriteFile(path, log));
    apitest::RecordSink raw;
    QCOMPARE(HXApiRegisterEvent(0, raw.context(), _EventTypeRaw, &apitest::RecordSink::callback), 1);
    const Run result = run(*theDaemon, selector + QStringList{"playbackraw", path});
    QCOMPARE(result.out, QByteArray());
    // The path is filled in where the expected text has %1; the other texts stay as they are.
    QCOMPARE(result.err, QString::fromLatin1(err).arg(path).toLocal8Bit());
    QCOMPARE(result.status, 255);
    // With no packet expected there is nothing to wait for.
    if (posted > 0)
        QVERIFY(raw.waitForCount(posted));
    QCOMPARE(HXApiUnregisterEventContext(raw.context()), 1);
}

void TestUtilsRecording::selfTestCircle()
{
    apitest::RecordSink positions;
    apitest::RecordSink lifts;
    QCOMPARE(HXApiRegisterEvent(kDevice, positions.context(), _EventTypeXY, &apitest::RecordSink::callback), 1);
    QCOMPARE(HXApiRegisterEvent(kDevice, lifts.context(), _EventTypeLogicalEvent, &apitest::RecordSink::callback), 1);
    // The first device is the one selected.
    const Run result = run(*theDaemon, {"selftest", "0", "circle"});
    QCOMPARE(result.out + result.err, QByteArray());
    QCOMPARE(result.status, 0);
    // One position for each degree from 0 to 360, both ends included.
    QVERIFY(positions.waitForCount(361));
    QVERIFY(lifts.waitForCount(2));
    const QList<_PointerEvent> records = positions.records();
    QCOMPARE(records.size(), 361);
    const auto at = [&](int k) { return QPoint(records.at(k)._pe._xyEvent.rx, records.at(k)._pe._xyEvent.ry); };
    // The points at 0 and 180 degrees give the centre 512,512 and the radius 300: 812 and 212 lie
    // 300 to either side. At 90 degrees y is 811, one short of 512 + 300.
    QCOMPARE(at(0), QPoint(812, 512));
    QCOMPARE(at(90), QPoint(512, 811));
    QCOMPARE(at(180), QPoint(212, 512));
    // The last position repeats the one before it instead of closing the circle at the starting
    // point.
    QCOMPARE(at(360), at(359));
    QList<int> states;
    for (const _PointerEvent& event : lifts.records())
        states << event._pe._logicalEvent.state;
    // One touch and one lift: the finger stays down for the whole circle.
    QCOMPARE(states, QList<int>({1, 0}));
    QCOMPARE(HXApiUnregisterEventContext(positions.context()), 1);
    QCOMPARE(HXApiUnregisterEventContext(lifts.context()), 1);
}

void TestUtilsRecording::selfTestPatterns()
{
    // The first call names an unknown pattern, the second leaves out the number of the device.
    ExpectUsage(run(*theDaemon, {"selftest", "0", "square"}));
    ExpectUsage(run(*theDaemon, {"selftest", "circle"}));
}

void TestUtilsRecording::notifyReachesAClient()
{
    apitest::RecordSink configuration;
    QCOMPARE(HXApiRegisterEvent(0, configuration.context(), _EventTypeConfiguration, &apitest::RecordSink::callback), 1);
    // The text is a single argument in spite of its blanks; given as separate words it would be
    // refused, as the last line of this test shows.
    const Run result = run(*theDaemon, {"notify", "Screen 2 calibrated"});
    QCOMPARE(result.out + result.err, QByteArray());
    QCOMPARE(result.status, 0);
    // Other configuration records may arrive as well, so the matching one is searched for; a
    // negative result means it did not come.
    const int at = configuration.waitFor(apitest::configuration(_ConfigDeviceStatus));
    QVERIFY(at >= 0);
    QCOMPARE(QByteArray(configuration.records().at(at)._pe._configEvent.text), QByteArray("Screen 2 calibrated"));
    QCOMPARE(HXApiUnregisterEventContext(configuration.context()), 1);
    ExpectUsage(run(*theDaemon, {"notify", "a", "b"}));
}

QTEST_MAIN(TestUtilsRecording)
#include "tst_utilsrecording.moc"
