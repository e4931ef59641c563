// The device input verbs through the real daemon: a virtual device with a "virtual.hid"
// descriptor is added, fed with packets (postpacketbytes) and with ready-made contacts
// (injecttouch), and its clients receive the records its reports describe; the raw capture file
// and the descriptor dump.

#include "daemonfixture.h"
#include "daemonprocess.h"
#include "hidreports.h"
#include "probeclient.h"

#include "vorn/hid/hidparser2.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using hidfixtures::ContactLayout;
using hidreports::InputReport;

namespace {
// The record kinds the client registers for. The tests need all four: XY for positions, digitiser
// for contacts, raw for short packets and physical for counting presses. A kind left out here
// would not reach the client, and the tests looking for it would fail.
const quint64 kTouchRecords = _EventTypeXY | _EventTypeDigitiserEvent | _EventTypeRaw | _EventTypePhysicalEvent;

// One descriptor with a parallel screen (report 1), a hybrid screen (report 4) and a pen (6).
QByteArray Combined()
{
    // The descriptors are joined byte after byte and told apart by their report ids, so a fourth
    // one would need an id not used yet.
    return hidfixtures::ParallelTen().descriptor + hidfixtures::HybridTwoOfFive().descriptor
           + hidfixtures::Pen().descriptor;
}

// "stylus:rawx,rawy:tip" of the digitiser records from `from` on, each paired with the XY record
// before it (which carries the raw position).
QStringList Contacts(const QList<_PointerEvent>& records, int from)
{
    QStringList contacts;
    // Kept from one record to the next: an XY record at 100,101 followed by a digitiser record of
    // stylus 1 with its lowest status bit set gives "1:100,101:1".
    int rx = 0, ry = 0;
    for (int i = from; i < records.size(); ++i) {
        const _PointerEvent& record = records[i];
        if (record.type == _EventTypeXY) {
            rx = record._pe._xyEvent.rx;
            ry = record._pe._xyEvent.ry;
        } else if (record.type == _EventTypeDigitiserEvent) {
            // Of the contact status only the lowest bit, the tip, is shown; other bits do not
            // disturb the comparison.
            contacts << QStringLiteral("%1:%2,%3:%4").arg(record.stylus).arg(rx).arg(ry).arg(record._pe._digitiserEvent.contactStatus & 1);
        }
    }
    return contacts;
}

QString ReadText(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty text, so a caller should compare with text that
    // is not empty.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

int DigitiserCount(const QList<_PointerEvent>& records, int from)
{
    int count = 0;
    for (int i = from; i < records.size(); ++i)
        count += records[i].type == _EventTypeDigitiserEvent;
    return count;
}
}

// The tests share one daemon, one client and one virtual device, and the daemon remembers which
// contacts are down. A test that touches therefore also lifts, or the next one would receive lifts
// it did not cause. The usual path is to note the number of records, send input, wait for the
// expected count of digitiser records and compare them as text made by Contacts.
class TestInputVerbs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void parallelReportsLiftVanishedContacts();
    void hybridReportsOverSplitPackets();
    void serialPenReports();
    void shortPacketsReachRawClients();
    void injectedTouches();
    void deviceOnMonitorTwo();
    void unknownDevicesAndMissingArguments();
    void recordMarksFollowTheClients();
    void rawCaptureFile();
    void rawCaptureWithTheCallersRights();
    void descriptorDump();

private:
    // Sends the packets and waits until `records` digitiser records have come; the contacts.
    QStringList Feed(const QList<QByteArray>& packets, int records);
    // Waits up to 5 s until `records` digitiser records have come since from.
    bool WaitForDigitisers(int from, int records);

    std::unique_ptr<DaemonProcess> theDaemon;
    ProbeClient theClient;
    // The handle as text, as the verbs take it in their id argument.
    QString theDevice;
    // Holds the capture file and is removed with the test object.
    QTemporaryDir theFiles;
};

void TestInputVerbs::initTestCase()
{
    theDaemon.reset(new DaemonProcess("logerrors=y\n"));
    QVERIFY2(theDaemon->isValid(), qPrintable(theDaemon->error()));
    // Lies under the daemon's own root and is written before the daemon starts, so it is there
    // whenever the virtual device looks for it.
    const QString descriptorFile = theDaemon->root() + QStringLiteral("/Library/Application Support/VORN/virtual.hid");
    QVERIFY(QDir().mkpath(QFileInfo(descriptorFile).path()));
    QFile file(descriptorFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(hidreports::DescriptorText(Combined()));
    // Closing writes out what is still buffered; the daemon is another process and could otherwise
    // find a shortened descriptor.
    file.close();
    QVERIFY(theDaemon->start());
    QVERIFY(theClient.start(theDaemon->port()));
    QVERIFY(theClient.registerEvents(kTouchRecords));
    // Interactive touch would turn a resting finger into a right click.
    QVERIFY(theClient.call("setsetting", {"name=interactive_touch", "value=0", "id=0", "is_int=y", "is_device=n"}).ok);

    const ProbeClient::Reply added = theClient.call("adddevice", {"controller=2", "name=Panel"});
    QVERIFY2(added.ok, qPrintable(added.error));
    theDevice = added.scalar("newhandle");
    QVERIFY(!theDevice.isEmpty());
    // The virtual device registers under its own key on the next turn of the daemon's loop.
    QTRY_COMPARE(theClient.call("getsetting", {"name=connection_key", "is_device=y", "id=" + theDevice}).vector("value"),
                 QStringList{"virtual." + theDevice});
}

void TestInputVerbs::cleanupTestCase()
{
    theClient.stop();
    if (theDaemon)
        QVERIFY(theDaemon->stop());
}

QStringList TestInputVerbs::Feed(const QList<QByteArray>& packets, int records)
{
    const int from = theClient.records().size();
    for (const QByteArray& packet : packets) {
        const ProbeClient::Reply reply = theClient.call("postpacketbytes", {"id=" + theDevice, hidreports::PacketItem(packet)});
        // The error takes the place of the contacts, so the caller's comparison prints it.
        if (!reply.ok)
            return {reply.error};
    }
    // The result is left unused on purpose: after a timeout the contacts that did come are
    // returned, and the comparison shows which are missing. The wait ends at the given count, so
    // it must include the lifts.
    WaitForDigitisers(from, records);
    return Contacts(theClient.records(), from);
}

bool TestInputVerbs::WaitForDigitisers(int from, int records)
{
    // Up to 100 rounds of at most 50 ms. Passing the current size as the start makes a round end
    // with the next new record of whatever kind, after which the digitiser records are counted
    // again.
    for (int i = 0; i < 100 && DigitiserCount(theClient.records(), from) < records; ++i)
        theClient.waitForRecord([](const _PointerEvent&) { return true; }, 50, theClient.records().size());
    return DigitiserCount(theClient.records(), from) >= records;
}

void TestInputVerbs::parallelReportsLiftVanishedContacts()
{
    const ContactLayout layout = hidfixtures::ParallelTen().reports.first();
    // Contact 2 is absent from the second report, so it is lifted at its last position, 200,201,
    // after the contacts that report does hold. That makes 3 + 2 + 1 = 6 records.
    QCOMPARE(Feed({InputReport(layout, {{1, 100, 101}, {2, 200, 201}, {3, 300, 301}}),
                   InputReport(layout, {{1, 110, 111}, {3, 310, 311}})},
                  6),
             (QStringList{"1:100,101:1", "2:200,201:1", "3:300,301:1", "1:110,111:1", "3:310,311:1", "2:200,201:0"}));
    // A report without contacts lifts the two that were left, each where it was last seen, and
    // leaves none down for the next test.
    QCOMPARE(Feed({InputReport(layout, {}, 0)}, 2), (QStringList{"1:110,111:0", "3:310,311:0"}));
}

void TestInputVerbs::hybridReportsOverSplitPackets()
{
    const hidfixtures::Device device = hidfixtures::HybridTwoOfFive();
    const ContactLayout layout = device.reports.first();
    // The position of the in-range field is taken from this descriptor parsed alone; the report
    // built with it is then sent to the device that has the combined descriptor.
    const int inRange = HIDParser2(0, device.descriptor).metrics.value(layout.reportId).inRangePos;
    auto frame = [&](const QList<hidreports::Touch>& touches, int count) {
        // Cuts the report into packets of 8, so the daemon has to put the pieces together before
        // it can decode a contact.
        return hidreports::Split(InputReport(layout, touches, count, inRange), 8);
    };
    // A report of this screen holds two contacts, so three fingers take two reports. The first
    // announces 3; the second says 0, which marks it as the rest of the same frame and not as an
    // empty one.
    QCOMPARE(Feed(frame({{1, 10, 11}, {2, 20, 21}}, 3) + frame({{3, 30, 31}}, 0), 3),
             (QStringList{"1:10,11:1", "2:20,21:1", "3:30,31:1"}));
    // The frame is complete with two contacts, so contact 2 is lifted at 20,21.
    QCOMPARE(Feed(frame({{1, 12, 13}, {3, 32, 33}}, 2), 3), (QStringList{"1:12,13:1", "3:32,33:1", "2:20,21:0"}));
    // Only the number of lifts matters here. A refused packet would not pass, since Feed then
    // returns a single text.
    QCOMPARE(Feed(frame({}, 0), 2).size(), 2);
}

void TestInputVerbs::serialPenReports()
{
    const hidfixtures::Device pen = hidfixtures::Pen();
    const ContactLayout layout = pen.reports.first();
    const int inRange = HIDParser2(0, pen.descriptor).metrics.value(layout.reportId).inRangePos;
    // Feed gives back text only, so the start is noted here to go through the records themselves
    // afterwards.
    const int from = theClient.records().size();
    // The second report has the tip up while the pen has moved on to 1001,2001: the lift carries
    // the new position, not the last one touched.
    QCOMPARE(Feed({InputReport(layout, {{0, 1000, 2000}}, -1, inRange), InputReport(layout, {{0, 1001, 2001, false}}, -1, inRange)}, 2),
             (QStringList{"0:1000,2000:1", "0:1001,2001:0"}));
    for (const _PointerEvent& record : theClient.records().mid(from)) {
        if (record.type == _EventTypeDigitiserEvent)
            QCOMPARE(int(record._pe._digitiserEvent.digitiserType), 2);
    }
}

void TestInputVerbs::shortPacketsReachRawClients()
{
    const int from = theClient.records().size();
    // The first byte, 02, is none of the report ids 1, 4 and 6, and four bytes are sent in all;
    // the raw client has to receive them unchanged.
    QVERIFY(theClient.call("postpacketbytes", {"id=" + theDevice, "data=02 01 00 00"}).ok);
    const int at = theClient.waitForRecord([](const _PointerEvent& e) { return e.type == _EventTypeRaw; }, 2000, from);
    QVERIFY(at >= 0);
    const _PointerEvent raw = theClient.records().at(at);
    QCOMPARE(quint64(raw.length), quint64(4));
    // The length is given explicitly because the data holds zero bytes; read as a C string it
    // would end after 02 01.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(raw._pe._rawEvent.data), 4), QByteArray::fromHex("02010000"));
}

void TestInputVerbs::injectedTouches()
{
    const int from = theClient.records().size();
    auto inject = [&](int x, int touching) {
        // The st argument comes back as the stylus number of the records, the 4 in the expected
        // texts below.
        return theClient.call("injecttouch", {"id=" + theDevice, QStringLiteral("x=%1").arg(x), "y=700", "st=4",
                                              "inject_flags=12", QStringLiteral("touching=%1").arg(touching)});
    };
    QVERIFY(inject(500, 1).ok);
    QVERIFY(inject(600, 5).ok); // any non-zero touching touches
    QVERIFY(inject(600, 0).ok);
    // The records are there once the verb has answered: the pipeline ran inside it.
    QTRY_COMPARE(Contacts(theClient.records(), from), (QStringList{"4:500,700:1", "4:600,700:1", "4:600,700:0"}));
    // Adds up the new states of the physical events: a press counts 1, a release 0. The second
    // injection moves a contact that is already down, so three injections make one press.
    int touchDowns = 0;
    for (const _PointerEvent& record : theClient.records().mid(from)) {
        if (record.type == _EventTypePhysicalEvent)
            touchDowns += record._pe._physicalEvent.to;
        if (record.type == _EventTypeDigitiserEvent)
            QCOMPARE(int(record.sourceReport), 1);
    }
    QCOMPARE(touchDowns, 1);
}

// A device bound to monitor 2 of a two-monitor layout lands on monitor 2's rectangle.
void TestInputVerbs::deviceOnMonitorTwo()
{
    // With id=0 and is_device=n the setting belongs to no single device.
    auto global = [&](const QString& name, const QString& value) {
        return theClient.call("setsetting", {"name=" + name, "value=" + value, "id=0", "is_int=n", "is_device=n"}).ok;
    };
    // The second monitor is the part 1440:0:1079:3359, its left, top, bottom and right edges, as
    // the corners expected below show. The first one ends at 1439.
    QVERIFY(global("monitorsetupmetrics", "0:0:899:1439:0:0:899:1439:1440:0:1079:3359:0:0:"));
    QVERIFY(global("monitorsetupcount", "2"));
    QVERIFY(theClient.call("setsetting", {"name=monitor_number", "value=2", "id=" + theDevice, "is_int=y", "is_device=y"}).ok);
    const int from = theClient.records().size();
    // Both ends of the injected range, to hit two opposite corners of the monitor.
    for (const QString x : {"0", "65535"}) {
        QVERIFY(theClient.call("injecttouch", {"id=" + theDevice, "x=" + x, "y=" + x, "st=0", "inject_flags=12", "touching=1"}).ok);
    }
    QVERIFY(theClient.call("injecttouch", {"id=" + theDevice, "x=0", "y=0", "st=0", "inject_flags=12", "touching=0"}).ok);
    QTRY_COMPARE(DigitiserCount(theClient.records(), from), 3);
    QList<QPoint> screen;
    for (const _PointerEvent& record : theClient.records().mid(from)) {
        if (record.type == _EventTypeXY)
            screen << QPoint(record._pe._xyEvent.sx, record._pe._xyEvent.sy);
    }
    // 0,0 must land on 1440,0 and 65535,65535 on 3359,1079. The position of the lift is not
    // compared.
    QCOMPARE(screen.mid(0, 2), (QList<QPoint>{{1440, 0}, {3359, 1079}}));
    // Back to one monitor. The device keeps its monitor number, but the tests after this one
    // compare raw positions, not screen ones.
    QVERIFY(global("monitorsetupcount", "1"));
}

void TestInputVerbs::unknownDevicesAndMissingArguments()
{
    QCOMPARE(theClient.call("postpacketbytes", {"id=9999", "data=01"}).error, QStringLiteral("Device not found"));
    QCOMPARE(theClient.call("injecttouch", {"id=9999", "x=1", "y=1", "st=0", "inject_flags=0", "touching=1"}).error,
             QStringLiteral("Device not found"));
    // The device exists here, so it is the missing argument that is reported, by name.
    QCOMPARE(theClient.call("injecttouch", {"id=" + theDevice, "y=1", "st=0", "inject_flags=0", "touching=1"}).error,
             QStringLiteral("Internal error missing scalar x"));
    QCOMPARE(theClient.call("postpacketbytes", {"id=" + theDevice}).error, QStringLiteral("Internal error missing scalar data"));
    // Injections in a posted batch run like the verb.
    const int from = theClient.records().size();
    // The character 05 separates the fields of an element, and mode names the verb. A C++ hex
    // escape takes in every hex digit that follows it, so a field whose name begins with a to f
    // could not stand directly after \x05 in the same literal.
    const QString element = QStringLiteral("mode=injecttouch\x05id=%1\x05x=9\x05y=9\x05st=6\x05inject_flags=12\x05touching=0")
                                .arg(theDevice);
    QVERIFY(theClient.call("posted", {"args:0=" + element}).ok);
    QTRY_COMPARE(Contacts(theClient.records(), from), QStringList{"6:9,9:0"});

    // A batch of several hundred runs in order up to a failing element, whose error is the reply;
    // nothing after it runs: an unknown device, or an element without its x.
    for (const int failing : {290, 600}) {
        // The 290 batch fails through an unknown device, the 600 one through a missing x.
        const bool unknownDevice = failing == 290;
        QStringList batch;
        QStringList expected;
        // Goes five elements past the failing one, so that a batch running on would leave extra
        // records.
        for (int i = 0; i <= failing + 5; ++i) {
            // The last element before the failure lifts the contact. With 290, elements 0 to 288
            // touch, 289 lifts, 290 fails and 291 to 295 must not run.
            const int touching = i < failing - 1 ? 1 : 0;
            QString element = QStringLiteral("mode=injecttouch\x05id=%1\x05x=%2\x05y=9\x05st=6\x05inject_flags=12\x05touching=%3")
                                  .arg(i == failing && unknownDevice ? QStringLiteral("9999") : theDevice)
                                  .arg(100 + i)
                                  .arg(touching);
            // For 600 the text "x=700" becomes "z=0": the element keeps its number of fields but
            // has no x.
            if (i == failing && !unknownDevice)
                element.replace(QStringLiteral("x=%1").arg(100 + i), QStringLiteral("z=0"));
            batch << QStringLiteral("args:%1=").arg(i) + element;
            if (i < failing)
                expected << QStringLiteral("6:%1,9:%2").arg(100 + i).arg(touching);
        }
        const int before = theClient.records().size();
        QCOMPARE(theClient.call("posted", batch).error,
                 unknownDevice ? QStringLiteral("Device not found") : QStringLiteral("Internal error missing scalar x"));
        // Waits for the number first, because records may still be on their way when the reply is
        // in; the next line then compares their order and content.
        QTRY_COMPARE(Contacts(theClient.records(), before).size(), expected.size());
        QCOMPARE(Contacts(theClient.records(), before), expected);
    }
}

// The records say whether the calibration tool runs (a registered client holding its program
// name) and whether a registered client switched the mouse port off, until that client changes
// its mind or goes.
void TestInputVerbs::recordMarksFollowTheClients()
{
    // "<calibrating>,<mouse port off>" of an injected touch's digitiser record.
    auto marks = [&](int x) {
        // Failures come back as text, since QVERIFY returns without a value and cannot be used in
        // a function that gives a QString.
        const int from = theClient.records().size();
        for (int touching : {1, 0}) {
            if (!theClient.call("injecttouch", {"id=" + theDevice, QStringLiteral("x=%1").arg(x), "y=9", "st=0",
                                                "inject_flags=12", QStringLiteral("touching=%1").arg(touching)})
                     .ok)
                return QString("no touch");
        }
        // The lift's record too: left on its way, it would be taken for the next touch's.
        if (!WaitForDigitisers(from, 2))
            return QString("no record");
        // The timeout can be 0, as both records are already there; the first one found is the
        // touch's, not the lift's.
        const int at = theClient.waitForRecord([](const _PointerEvent& e) { return e.type == _EventTypeDigitiserEvent; },
                                               0, from);
        const _PointerEvent& record = theClient.records().at(at);
        return QStringLiteral("%1,%2").arg(int(record.calibrating)).arg(int(record.mousePortOff));
    };
    auto program = [](bool asRunning) {
        // The same call takes the name with y and gives it up with n; the other arguments stay
        // alike.
        return QStringList{"program=VORN Calibrate", QStringLiteral("registerasrunning=") + (asRunning ? "y" : "n"),
                           "failifrunning=n", "signalrunningapps=n", "value=0"};
    };
    QCOMPARE(marks(100), QString("0,0"));
    // A second connection, so that it can go away while the first one still receives the records.
    ProbeClient tool;
    QVERIFY(tool.start(theDaemon->port()));
    QVERIFY(tool.registerEvents(_EventTypeConfiguration));
    QVERIFY(tool.call("registerprogram", program(true)).ok);
    QCOMPARE(marks(200), QString("1,0"));
    QVERIFY(tool.call("registerprogram", program(false)).ok); // gives the name up
    QCOMPARE(marks(300), QString("0,0"));
    QVERIFY(tool.call("mouseportinterfaceenable", {"state=n"}).ok);
    QCOMPARE(marks(400), QString("0,1"));
    QVERIFY(tool.call("mouseportinterfaceenable", {"state=y"}).ok);
    QCOMPARE(marks(500), QString("0,0"));
    // Both marks are set when the client leaves, so its going has to clear the two together.
    QVERIFY(tool.call("registerprogram", program(true)).ok);
    QVERIFY(tool.call("mouseportinterfaceenable", {"state=n"}).ok);
    QCOMPARE(marks(600), QString("1,1"));
    tool.stop();
    // The daemon notices the closed connection in its own time. Each retry calls marks again and
    // so injects a fresh touch and lift, as an older record would keep its old marks.
    QTRY_COMPARE_WITH_TIMEOUT(marks(700), QString("0,0"), 10000);
}

void TestInputVerbs::rawCaptureFile()
{
    const QString path = theFiles.filePath(QStringLiteral("vorn.raw.txt"));
    QVERIFY(theClient.call("recordraw", {"logpath=" + path}).ok);
    // One capture at a time: a second start is refused, even for the same file.
    QCOMPARE(theClient.call("recordraw", {"logpath=" + path}).error, QStringLiteral("Already recording"));
    QVERIFY(theClient.call("postpacketbytes", {"id=" + theDevice, "data=02 0a ff"}).ok);
    // An empty packet is accepted and captured as well.
    QVERIFY(theClient.call("postpacketbytes", {"id=" + theDevice, "data="}).ok);
    QVERIFY(theClient.call("recordrawend").ok);
    QVERIFY(theClient.call("recordrawend").ok); // none running: no failure
    // A heading line, then one line for each packet: the bytes in upper-case hex, each followed by
    // a space. The empty packet leaves just its line end, hence the two at the close.
    QCOMPARE(ReadText(path), QStringLiteral("-- from virtual Location api\n02 0A FF \n\n"));
    // A path that is not absolute is refused.
    QCOMPARE(theClient.call("recordraw", {"logpath=relative.txt"}).error, QStringLiteral("Unable to open log file relative.txt"));
}

// The root daemon writes the capture with the client's rights: a user cannot have it write
// where that user may not.
void TestInputVerbs::rawCaptureWithTheCallersRights()
{
    if (geteuid() != 0)
        QSKIP("needs root to run a client as another user");
    // A temporary directory is open to its owner alone. With 0755, set on the next line, another
    // user can enter and list it, so the missing right to write is what the open has to fail on.
    QTemporaryDir rootOnly;
    ::chmod(QFile::encodeName(rootOnly.path()).constData(), 0755);
    ProbeClient nobody;
    // The second argument is the user id this client runs under.
    QVERIFY(nobody.start(theDaemon->port(), 65534));
    const QString path = rootOnly.filePath(QStringLiteral("capture.txt"));
    QCOMPARE(nobody.call("recordraw", {"logpath=" + path}).error, QStringLiteral("Unable to open log file ") + path);
    // Nor may an empty file be left behind by the failed open.
    QVERIFY(!QFile::exists(path));
}

void TestInputVerbs::descriptorDump()
{
    const ProbeClient::Reply dump = theClient.call("diagnostics", {"id=" + theDevice, "test=dumphid", "arg=ignored"});
    QVERIFY2(dump.ok, qPrintable(dump.error));
    // The text "virtual.hid" holds, read back line by line.
    QCOMPARE(dump.vector("report").join(QLatin1Char('\n')).toLatin1(), hidreports::DescriptorText(Combined()));
    // A virtual device has no USB ids, and the reply gives them as four zeros each, not as empty
    // text.
    QCOMPARE(dump.scalar("vid"), QStringLiteral("0000"));
    QCOMPARE(dump.scalar("pid"), QStringLiteral("0000"));
    // The names of the tests are case-sensitive.
    QCOMPARE(theClient.call("diagnostics", {"id=" + theDevice, "test=DumpHid"}).error, QStringLiteral("Unrecognised option"));
    // An unknown device is no failure for this verb: it answers with an empty report, unlike
    // postpacketbytes and injecttouch.
    const ProbeClient::Reply unknown = theClient.call("diagnostics", {"id=9999", "test=dumphid"});
    QVERIFY(unknown.ok);
    QVERIFY(unknown.vector("report").isEmpty());
}

QTEST_GUILESS_MAIN(TestInputVerbs)
#include "tst_inputverbs.moc"
