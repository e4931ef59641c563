// The utility's event monitors and raw recording against the real daemon with virtual devices:
// the lines of digitiser, typed and toolbar records posted to the daemon, the device selection
// and the type mask, the end on Ctrl+C; the raw recording of a user without rights of its own
// into that user's desktop, a second recording meanwhile, the end of the recording with the
// command, and paths the driver refuses.

#include "utilstest.h"

#include "utils/utilseventlines.h"

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace utilstest;

namespace {
const unsigned char kDevice = 3;
const unsigned char kOther = 4;
// The line with which the event monitors and the raw recording begin their output. The tests wait
// for it before they post, and Between cuts it off.
const QByteArray kPressCtrlC = "Press Ctrl+C to terminate\n";

// The order here follows the printed line, with id before stylus and row before col; toolbarRecord
// takes both pairs the other way round. Toolbar(kDevice, 2, 1, 3, 4, true) thus prints id 2,
// stylus 1, row 3, col 4.
_PointerEvent Toolbar(unsigned char device, int id, int stylus, int row = 0, int col = 0, bool touching = false)
{
    return pointerrecords::toolbarRecord(device, stylus, id, col, row, touching);
}

// The rows of digitiserLines and its markers fill this by position, so the order of the members
// matters. {0, 0, 90} is x, y and stylus, and the defaults make it a finger that is not touching
// and has no pressure.
struct Contact
{
    int x = 0;
    int y = 0;
    int stylus = 0;
    quint8 status = 0;
    quint8 kind = _DigitiserTypeTouch;
    quint16 zValid = 0;
    quint32 z = 0;
};

_PointerEvent Digitiser(unsigned char device, const Contact& contact)
{
    _PointerEvent event = apitest::record(_EventTypeDigitiserEvent, device);
    auto& digitiser = event._pe._digitiserEvent;
    event.stylus = quint8(contact.stylus);
    digitiser.contactStatus = contact.status;
    digitiser.digitiserType = contact.kind;
    digitiser.x = contact.x;
    digitiser.y = contact.y;
    digitiser.sx = 1; // the screen position is not printed
    digitiser.zValid = contact.zValid;
    digitiser.z = contact.z;
    return event;
}

void Post(const _PointerEvent& event)
{
    // A failure returns from Post alone: the test goes on posting and then also differs in its
    // output.
    QVERIFY(HXApiPostPointerEvent(&event));
}

// Posts the marker until every monitor has printed its line: from then on they are registered.
bool PostUntilPrinted(const QList<Utility*>& monitors, const _PointerEvent& marker, const QByteArray& line)
{
    // The start line is awaited first, but it does not prove that the monitor already receives
    // records; the marker loop below settles that.
    for (Utility* monitor : monitors) {
        if (!monitor->waitForOutput(kPressCtrlC))
            return false;
    }
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        // Posted anew in each round, since a record sent before a monitor has registered does not
        // reach it. A monitor that registered early prints the marker several times, which Between
        // allows for.
        HXApiPostPointerEvent(&marker);
        bool all = true;
        // The wait stands to the left of the &&, so that each monitor gets its 200 ms in a round
        // even when one before it has already missed the line.
        for (Utility* monitor : monitors)
            all = monitor->waitForOutput(line + '\n', 200) && all;
        if (all)
            return true;
        // Gives up after 15 seconds, so a monitor that prints nothing fails the test instead of
        // hanging it.
        if (timer.elapsed() > 15000)
            return false;
    }
}

// What a monitor printed between the start marker's lines and the end marker's.
QByteArray Between(const QByteArray& output, const QByteArray& start, const QByteArray& end)
{
    QByteArray text = output;
    // Problems come back as text in place of the lines, so the caller's QCOMPARE fails and shows
    // the whole output.
    if (!text.startsWith(kPressCtrlC))
        return "(no start line) " + output;
    text.remove(0, kPressCtrlC.size());
    // With start S and end E, the output "S S A E E", one per line after the Ctrl+C line, is
    // reduced to A: repeated start markers go here, and the cut at the first end marker drops
    // whatever follows it.
    while (text.startsWith(start + '\n'))
        text.remove(0, start.size() + 1);
    const int at = text.indexOf(end + '\n');
    return at < 0 ? "(no end line) " + output : text.left(at);
}

// Interrupts the monitor once it printed the end marker; what it printed meanwhile.
QByteArray Finish(Utility& monitor, const _PointerEvent& endMarker, const QByteArray& endLine, const QByteArray& start)
{
    // The end marker is posted after the records under test, so once its line is out theirs are
    // out too. Interrupting without that wait could cut off lines that were still on their way.
    HXApiPostPointerEvent(&endMarker);
    // The result is not looked at: if the line never came, Between reports it with the output.
    monitor.waitForOutput(endLine + '\n');
    monitor.interrupt();
    const Run result = monitor.finish();
    // An interrupted event monitor is expected to end with 0 and to have written nothing to its
    // error output.
    if (result.status != 0 || !result.err.isEmpty())
        return "(status " + QByteArray::number(result.status) + ") " + result.err;
    return Between(result.out, start, endLine);
}

QByteArray Lines(const QList<QByteArray>& lines)
{
    QByteArray text;
    for (const QByteArray& line : lines)
        text += line + '\n';
    return text;
}
}

// The monitor tests share one pattern: PostUntilPrinted shows that the utilities are listening,
// the records under test follow, and Finish posts the end marker, interrupts the utility and
// returns the lines in between. The markers carry stylus 90 and 91, which no record under test
// uses.
class TestUtilsMonitors : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void eventsOfEveryType();
    void eventMaskWords_data();
    void eventMaskWords();
    void selectionAndMask();
    void digitiserLines();
    void toolbarEvents();
    void wordCounts_data();
    void wordCounts();
    void rawRecordingAsItsUser();
    void rawRecordingRefusedPaths();

private:
    std::unique_ptr<DaemonProcess> theDaemon;
};

void TestUtilsMonitors::initTestCase()
{
    theDaemon = StartDaemon([](DaemonProcess& daemon) { AddVirtualDevices(daemon, {kDevice, kOther}); });
    QVERIFY(theDaemon);
    // The same toolbar id gets a different name on each device, so a line shows whether the name
    // was looked up for the device of the record. Ids without a name, such as 0, 7 and the
    // markers' -1, print <no-toolbar>.
    QCOMPARE(HXApiSetSetting(kDevice, "toolbar.2.name", "Keys", 1), 1);
    QCOMPARE(HXApiSetSetting(kOther, "toolbar.2.name", "Other keys", 1), 1);
}

void TestUtilsMonitors::cleanupTestCase()
{
    HXApiClose();
    if (theDaemon)
        QVERIFY(theDaemon->stop());
}

void TestUtilsMonitors::eventsOfEveryType()
{
    const auto of = [](quint64 type) { return apitest::record(type, kDevice); };
    _PointerEvent xy = of(_EventTypeXY);
    // The values land in the printed line as rx -1, ry 0x10, cx 0x200, sx 7, sy 8 and ix 0xABCD.
    // Negative numbers are printed as 32-bit hexadecimal, hence 0xffffffff, and a zero is printed
    // without 0x.
    xy._pe._xyEvent = {-1, 0x10, 0x200, 0, 7, 8, 0xABCD, 0};
    _PointerEvent noMask = xy;
    noMask.type = _EventTypeXYNoMask;
    _PointerEvent physical = of(_EventTypePhysicalEvent);
    physical._pe._physicalEvent.to = 1;
    physical._pe._physicalEvent.ti = 0x1F;
    // Most types print their name, and XY, toolbar and physical records their values as well. A
    // type the utility has no name for prints its number, the last row with one above 32 bits.
    const QList<std::pair<_PointerEvent, QByteArray>> rows{
        {xy, "ev: _EventTypeXY ix:0xabcd iy:0 sx:0x7 sy:0x8 rx:0xffffffff ry:0x10 cx:0x200 cy:0 "},
        {noMask, "ev: _EventTypeXYNoMask ix:0xabcd iy:0 sx:0x7 sy:0x8 rx:0xffffffff ry:0x10 cx:0x200 cy:0 "},
        {of(0x2), "ev: _EventTypeEval "},
        {of(_EventTypeRaw), "ev: _EventTypeRaw "},
        {Toolbar(kDevice, 2, 1, 3, 4, true), "ev:TOOLBAR  id: 2   name: Keys   stylus: 1   row: 3   col: 4   touching: Y "},
        {Toolbar(kDevice, 0, 0), "ev:TOOLBAR  id: 0   name: <no-toolbar>   stylus: 0   row: 0   col: 0   touching: N "},
        {of(_EventTypeConfiguration), "ev: _EventTypeConfiguration "},
        {of(_EventTypeZ), "ev: _EventTypeZ "},
        {of(_EventTypeRelative), "ev: _EventTypeRelative "},
        {of(_EventTypeUnload), "ev: _EventTypeUnload "},
        {of(_EventTypeInteractiveTouch), "ev: _EventTypeInteractiveTouch "},
        {of(_EventTypeGesture), "ev: _EventTypeGesture "},
        {of(_EventTypeMouseEvent), "ev: _EventTypeMouseEvent "},
        {of(_EventTypeSecBlock), "ev: _EventTypeSecBlock "},
        {of(_EventTypeDigitiserEvent), "ev: _EventTypeDigitiserEvent "},
        {of(_EventTypeRawMouse), "ev: _EventTypeRawMouse "},
        {of(_EventTypeLogicalEvent), "ev: _EventTypeLogicalEvent "},
        {physical, "ev: _EventTypePhysicalEvent to:0x1 ti:0x1f "},
        {of(_EventTypeSound), "ev:0x800000"},
        {of(0x8000000000ULL), "ev:0x8000000000"},
    };
    // Only this device's records reach a monitor of it, so the driver's own configuration
    // records (device 0) never come between.
    const _PointerEvent start = Toolbar(kDevice, -1, 90);
    // The markers are toolbar records because the second monitor lets nothing else through.
    const QByteArray startLine = "ev:TOOLBAR  id: -1   name: <no-toolbar>   stylus: 90   row: 0   col: 0   touching: N ";
    const _PointerEvent end = Toolbar(kDevice, -1, 91);
    const QByteArray endLine = "ev:TOOLBAR  id: -1   name: <no-toolbar>   stylus: 91   row: 0   col: 0   touching: N ";
    Utility all(*theDaemon, On(kDevice, {"ev"}));
    // The mask is read as hexadecimal: "10" is 0x10, the toolbar type.
    Utility toolbars(*theDaemon, On(kDevice, {"events", "10"}));
    QVERIFY(PostUntilPrinted({&all, &toolbars}, start, startLine));
    QList<QByteArray> expected;
    QList<QByteArray> toolbarLines;
    for (const auto& [event, line] : rows) {
        Post(event);
        expected << line;
        if (event.type == _EventTypeToolbar)
            toolbarLines << line;
    }
    QCOMPARE(Finish(all, end, endLine, startLine), Lines(expected));
    // The first Finish has already sent this monitor an end marker and this one sends another; the
    // text is cut at the first, so the second does no harm.
    QCOMPARE(Finish(toolbars, end, endLine, startLine), Lines(toolbarLines));
}

void TestUtilsMonitors::eventMaskWords_data()
{
    QTest::addColumn<QByteArray>("word");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<quint64>("mask");

    // A mask of zero is a valid word and differs from a word that cannot be read, which gives no
    // value.
    QTest::newRow("zero: nothing") << QByteArray("0") << true << quint64(0);
    QTest::newRow("toolbar") << QByteArray("10") << true << quint64(0x10);
    QTest::newRow("with 0x") << QByteArray("0x4000001") << true << quint64(0x4000001);
    QTest::newRow("upper case") << QByteArray("FF") << true << quint64(0xFF);
    // Reading stops at the first character that is no hexadecimal digit, so "20zz" is 0x20. A word
    // that does not begin with a digit is refused, as the last three rows show.
    QTest::newRow("digits up to a letter") << QByteArray("20zz") << true << quint64(0x20);
    QTest::newRow("32 bits") << QByteArray("ffffffff") << true << quint64(0xFFFFFFFF);
    // Just the low 32 bits are kept: 0x100000010 becomes 0x10.
    QTest::newRow("beyond 32 bits") << QByteArray("100000010") << true << quint64(0x10);
    QTest::newRow("a letter") << QByteArray("x10") << false << quint64(0);
    QTest::newRow("a sign") << QByteArray("-1") << false << quint64(0);
    QTest::newRow("a blank") << QByteArray(" 10") << false << quint64(0);
}

void TestUtilsMonitors::eventMaskWords()
{
    QFETCH(QByteArray, word);
    QFETCH(bool, valid);
    QFETCH(quint64, mask);
    const std::optional<quint64> read = EventMask(word);
    QCOMPARE(read.has_value(), valid);
    // Refused words are also given to the utility itself. Valid ones are not, as the command would
    // then keep monitoring until it is interrupted.
    if (valid)
        QCOMPARE(*read, mask);
    else
        ExpectUsage(run(*theDaemon, {"ev", QString::fromLatin1(word)}));
}

void TestUtilsMonitors::selectionAndMask()
{
    // No device selected: every device's records; one selected: its own only.
    const _PointerEvent start = Toolbar(kDevice, -1, 90);
    const QByteArray startLine = "ev:TOOLBAR  id: -1   name: <no-toolbar>   stylus: 90   row: 0   col: 0   touching: N ";
    const _PointerEvent end = Toolbar(kDevice, -1, 91);
    const QByteArray endLine = "ev:TOOLBAR  id: -1   name: <no-toolbar>   stylus: 91   row: 0   col: 0   touching: N ";
    // Selecting no device lifts the restriction to one; the mask is given without 0x here and with
    // it below, and both mean the same.
    Utility everyDevice(*theDaemon, {"nodevice", "ev", "10"});
    Utility oneDevice(*theDaemon, On(kDevice, {"ev", "0x10"}));
    QVERIFY(PostUntilPrinted({&everyDevice, &oneDevice}, start, startLine));
    // The foreign record goes first, so that by the time the own line and the end marker are out,
    // the monitor of one device has had its chance to print it wrongly.
    Post(Toolbar(kOther, 2, 5));
    Post(Toolbar(kDevice, 2, 6));
    const QByteArray other = "ev:TOOLBAR  id: 2   name: Other keys   stylus: 5   row: 0   col: 0   touching: N \n";
    const QByteArray own = "ev:TOOLBAR  id: 2   name: Keys   stylus: 6   row: 0   col: 0   touching: N \n";
    QCOMPARE(Finish(everyDevice, end, endLine, startLine), other + own);
    QCOMPARE(Finish(oneDevice, end, endLine, startLine), own);
}

void TestUtilsMonitors::digitiserLines()
{
    // The rows fix when z is printed: zValid must be set and z must not be 0xFFFFFFFF, so 300 is
    // shown while 77 without zValid is not. z is unsigned, as 4000000000 shows, whereas x may be
    // negative. The words about the range appear for a pen and are left out for a finger even when
    // its range bit is set.
    const QList<std::pair<Contact, QByteArray>> rows{
        {{100, 200, 0, _DigitiserTip}, "x: 100 y: 200 st: 0 touching"},
        {{-5, 65535, 3, 0}, "x: -5 y: 65535 st: 3 not touching"},
        // A finger of a device with pressure; the range is a pen's only.
        {{1, 2, 1, _DigitiserTip | _DigitiserInRange, _DigitiserTypeTouch, 1, 300}, "x: 1 y: 2 z: 300 st: 1 touching"},
        {{1, 2, 1, _DigitiserTip, _DigitiserTypeTouch, 1, 0xFFFFFFFF}, "x: 1 y: 2 st: 1 touching"},
        {{1, 2, 1, _DigitiserTip, _DigitiserTypeTouch, 0, 77}, "x: 1 y: 2 st: 1 touching"},
        {{7, 8, 0, _DigitiserInRange, _DigitiserTypePen, 1, 4000000000u}, "x: 7 y: 8 z: 4000000000 st: 0 not touching in range"},
        {{7, 8, 0, _DigitiserTip, _DigitiserTypePen}, "x: 7 y: 8 st: 0 touching out of range"},
    };
    const _PointerEvent start = Digitiser(kDevice, {0, 0, 90});
    const _PointerEvent end = Digitiser(kDevice, {0, 0, 91});
    // The short and the long word start the same monitor, so between them the two utilities cover
    // both spellings.
    Utility oneDevice(*theDaemon, On(kDevice, {"de"}));
    Utility everyDevice(*theDaemon, {"nodevice", "digitizer_events"});
    QVERIFY(PostUntilPrinted({&oneDevice, &everyDevice}, start, "x: 0 y: 0 st: 90 not touching"));
    QList<QByteArray> expected;
    for (const auto& [contact, line] : rows) {
        Post(Digitiser(kDevice, contact));
        expected << line;
    }
    // Posted last, so the monitor without a selection prints the same lines as the other one plus
    // this line at the end.
    Post(Digitiser(kOther, {4, 4, 4}));
    const QByteArray own = Lines(expected);
    QCOMPARE(Finish(oneDevice, end, "x: 0 y: 0 st: 91 not touching", "x: 0 y: 0 st: 90 not touching"), own);
    QCOMPARE(Finish(everyDevice, end, "x: 0 y: 0 st: 91 not touching", "x: 0 y: 0 st: 90 not touching"),
             own + "x: 4 y: 4 st: 4 not touching\n");
}

void TestUtilsMonitors::toolbarEvents()
{
    // Whatever the selection, the toolbar records of every device.
    const _PointerEvent start = Toolbar(kDevice, -1, 90);
    const QByteArray startLine = "device: 3   id: -1   name: <no-toolbar>   stylus: 90   row: 0   col: 0   touching: N ";
    const _PointerEvent end = Toolbar(kDevice, -1, 91);
    const QByteArray endLine = "device: 3   id: -1   name: <no-toolbar>   stylus: 91   row: 0   col: 0   touching: N ";
    // The other device is selected, yet the markers come from kDevice: the wait for the start
    // marker would already fail if the selection counted.
    Utility monitor(*theDaemon, On(kOther, {"te"}));
    QVERIFY(PostUntilPrinted({&monitor}, start, startLine));
    Post(Toolbar(kDevice, 2, 1, 1, 2, true));
    // Must leave no line, as this monitor prints toolbar records and nothing else.
    Post(apitest::record(_EventTypeXY, kDevice));
    Post(Toolbar(kOther, 7, 0));
    QCOMPARE(Finish(monitor, end, endLine, startLine),
             QByteArray("device: 3   id: 2   name: Keys   stylus: 1   row: 1   col: 2   touching: Y \n"
                        "device: 4   id: 7   name: <no-toolbar>   stylus: 0   row: 0   col: 0   touching: N \n"));
}

void TestUtilsMonitors::wordCounts_data()
{
    // Each row has one word too many: "events" may be followed by a mask and "rr" by a path, so
    // they need two extra words, the others one.
    QTest::addColumn<QStringList>("words");
    QTest::newRow("de with a word") << QStringList{"de", "x"};
    QTest::newRow("digitizer_events with a word") << QStringList{"digitizer_events", "1"};
    QTest::newRow("events with two words") << QStringList{"events", "10", "20"};
    QTest::newRow("toolbar_events with a word") << QStringList{"toolbar_events", "x"};
    QTest::newRow("te with a word") << QStringList{"te", "x"};
    QTest::newRow("rr with two words") << QStringList{"rr", "a", "b"};
    QTest::newRow("recordraw with two words") << QStringList{"recordraw", "a", "b"};
}

void TestUtilsMonitors::wordCounts()
{
    QFETCH(QStringList, words);
    ExpectUsage(run(*theDaemon, words));
}

void TestUtilsMonitors::rawRecordingAsItsUser()
{
    // The test runs as root: the recording's user is one without rights, whose desktop it goes to.
    OtherUser user;
    // The prepared environment leads the utility to this test's daemon by its port, while home and
    // desktop are those of the other user.
    QVERIFY(user.prepare(theDaemon->port()));
    const QProcessEnvironment environment = user.environment();
    const int uid = user.uid();
    const QString path = user.home().desktop() + "/vorn.raw.txt";

    Utility recording(environment, {"rr"}, uid);
    QVERIFY(recording.waitForOutput(kPressCtrlC));
    QVERIFY(QFile::exists(path));
    // Started while the first recording is known to be running, it ends by itself and therefore
    // needs no interrupt.
    const Run second = Utility(environment, {"recordraw"}, uid).finish();
    QCOMPARE(second.err, QByteArray("Already recording\n"));
    QCOMPARE(second.out, QByteArray());
    QCOMPARE(second.status, 255);
    // The packet comes back in the file as the same hexadecimal bytes with a blank after each, the
    // last included.
    QCOMPARE(HXApiPostPacketBytes(kDevice, "01 02 03"), 1);
    // The daemon writes the file in its own time; interrupting before the packet has arrived there
    // could leave the file empty.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).size() > 0, 10000);
    recording.interrupt();
    const Run first = recording.finish();
    QCOMPARE(first.out, kPressCtrlC);
    QCOMPARE(first.err, QByteArray());
    // An interrupted raw recording ends with 1, unlike the event monitors, which end with 0.
    QCOMPARE(first.status, 1);

    // The file belongs to the user who gave the command, although the daemon holds it open.
    QCOMPARE(OwnerOf(path), user.owner());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY2(file.readAll().endsWith("01 02 03 \n"), qPrintable(path));
    // The recording ended with the command: the driver lets the file go.
    const qint64 daemon = theDaemon->process().processId();
    // Polled, because the daemon notices the end of the command some time after the utility has
    // gone.
    QTRY_VERIFY_WITH_TIMEOUT(!OpenFiles(daemon).contains(path), 10000);
}

void TestUtilsMonitors::rawRecordingRefusedPaths()
{
    // A folder only root may write to, and a relative path (no HOME): the driver's error.
    OtherUser user;
    QVERIFY(user.prepare(theDaemon->port()));
    const int uid = user.uid();
    QTemporaryDir rootOnly;
    // QTemporaryDir creates its folder for the owner alone. With 0755 other users can enter it but
    // not write, so the refusal concerns creating the file and not reaching the folder.
    QVERIFY(::chmod(QFile::encodeName(rootOnly.path()).constData(), 0755) == 0);
    const QString path = rootOnly.path() + "/vorn.raw.txt";
    Run result = Utility(user.root().environment(), {"rr", path}, uid).finish();
    // The refusal depends on the utility running under a user id of its own, so it is checked when
    // there is one.
    if (uid >= 0) {
        QCOMPARE(result.err, "Unable to open log file " + path.toLocal8Bit() + "\n");
        QCOMPARE(result.out, QByteArray());
        QCOMPARE(result.status, 255);
        QVERIFY(!QFile::exists(path));
    }

    QProcessEnvironment withoutHome = user.root().environment();
    // The default path is built from the home folder; without HOME the bare file name is left, as
    // the message shows.
    withoutHome.remove("HOME");
    result = Utility(withoutHome, {"rr"}, uid).finish();
    QCOMPARE(result.err, QByteArray("Unable to open log file vorn.raw.txt\n"));
    QCOMPARE(result.status, 255);
}

QTEST_MAIN(TestUtilsMonitors)
#include "tst_utilsmonitors.moc"
