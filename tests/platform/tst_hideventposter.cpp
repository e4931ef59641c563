// The system poster's virtual pointer: the input events it writes for each mouse event, its
// fallback to the session pointer where uinput cannot be used (or to nothing without one), and
// the device itself where it can.

#include "platformfakes.h"

#include "platform/hideventposter.h"
#include "platform/uinputpointer.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <libevdev/libevdev.h>
#include <linux/input-event-codes.h>

#include <fcntl.h>
#include <unistd.h>

namespace {
// The Qt messages of the poster's logging category, for as long as the object lives.
class WarningCapture
{
public:
    // The destructor puts back the handler that was active before, so a capture has to sit in its
    // own block around the calls it watches. Captures that overlap must end in reverse order, or
    // the wrong handler is restored.
    WarningCapture() { thePrevious = qInstallMessageHandler(&WarningCapture::handle); }
    ~WarningCapture() { qInstallMessageHandler(thePrevious); }
    // Static because Qt takes a plain function as its handler, which has no object to store into.
    // The list outlives each capture: a test clears it first and can read it after the capture has
    // ended.
    static QStringList lines;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        // Messages that fail this test are dropped, not passed on to the previous handler, so
        // other output is silent while a capture lives.
        if (type == QtWarningMsg && qstrcmp(context.category, "vorn.platform.hidevents") == 0)
            lines << message;
    }
    QtMessageHandler thePrevious;
};
QStringList WarningCapture::lines;

// The builders below spell out the expected events in the order type, code, value, so that a table
// row reads like the stream a device would get.
UinputEvent absX(int value) { return {EV_ABS, ABS_X, value}; }
UinputEvent absY(int value) { return {EV_ABS, ABS_Y, value}; }
// A value of 1 is a press and 0 a release. The left button is the default since most click rows
// use it.
UinputEvent button(int value, quint16 code = BTN_LEFT) { return {EV_KEY, code, value}; }
// The report that closes a group of events. Readers of an input device take what came before it as
// one simultaneous change, so a position and a button each followed by their own report are two
// steps.
const UinputEvent syn{EV_SYN, SYN_REPORT, 0};

// Takes plain ints so that the rows need no casts. The position is narrowed to 16 bits, so a row
// must stay between -32768 and 32767 to mean what it says.
HidMouseEvent mouse(int type, int x, int y)
{
    return {type, qint16(x), qint16(y)};
}

using H = HidMouseEvent;

// A session pointer that keeps what it was given.
class RecordingSessionPointer : public HidSessionPointer
{
public:
    bool postMouseEvent(const HidMouseEvent& event) override
    {
        // Keeps the whole event, flag included, so that a test can compare it with what was
        // posted. Returning true reports it as delivered, which the poster is expected to hand on
        // to its caller.
        events << event;
        return true;
    }
    QList<HidMouseEvent> events;
};
}

// These make the list types usable as columns of a test table. The macro specialises a Qt template
// and therefore has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<HidMouseEvent>)
Q_DECLARE_METATYPE(QList<UinputEvent>)

class TestHidEventPoster : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs the slots by name: the one ending in _data fills the table, then its partner
    // runs once for each row. Renaming one without the other breaks the pair.
    void writesEachMouseEvent_data();
    void writesEachMouseEvent();
    void everyPixelOfTheDesktopIsReached_data();
    void everyPixelOfTheDesktopIsReached();
    void withoutUinputNothingIsPosted_data();
    void withoutUinputNothingIsPosted();
    void withoutUinputTheSessionPointerTakesTheEvents();
    void createsTheDeviceWhereUinputExists();
};

void TestHidEventPoster::writesEachMouseEvent_data()
{
    QTest::addColumn<QRect>("desktop");
    QTest::addColumn<QList<HidMouseEvent>>("events");
    QTest::addColumn<QList<UinputEvent>>("written");
    // A null rectangle stands for a desktop that is not known. Positions then go out unscaled,
    // with negative ones raised to 0.
    const QRect none;
    const QRect fullHd(0, 0, 1920, 1080);
    QTest::newRow("a move") << none << QList<H>{mouse(H::MouseMoved, 100, 200)}
                            << QList<UinputEvent>{absX(100), absY(200), syn};
    QTest::newRow("a drag") << none << QList<H>{mouse(H::LeftMouseDragged, 7, 8)}
                            << QList<UinputEvent>{absX(7), absY(8), syn};
    // The button goes down where the event is, not where the pointer was.
    QTest::newRow("a click") << none << QList<H>{mouse(H::LeftMouseDown, 10, 20), mouse(H::LeftMouseUp, 10, 20)}
                             << QList<UinputEvent>{absX(10), absY(20), syn, button(1), syn,
                                                   absX(10), absY(20), syn, button(0), syn};
    QTest::newRow("negative positions clamp, no wrap") << none << QList<H>{mouse(H::MouseMoved, -5, -32768)}
                                                       << QList<UinputEvent>{absX(0), absY(0), syn};
    // A position is scaled by 32768 over the size of the desktop: 960 * 32768 / 1920 and 540 *
    // 32768 / 1080 are both exactly 16384.
    QTest::newRow("the middle of a desktop") << fullHd << QList<H>{mouse(H::MouseMoved, 960, 540)}
                                             << QList<UinputEvent>{absX(16384), absY(16384), syn};
    // Fractions are rounded up: 1919 * 32768 / 1920 is 32750.93 and gives 32751, and 1079 * 32768
    // / 1080 is 32737.66 and gives 32738.
    QTest::newRow("its last pixel") << fullHd << QList<H>{mouse(H::MouseMoved, 1919, 1079)}
                                    << QList<UinputEvent>{absX(32751), absY(32738), syn};
    // Too far right ends at the axis maximum, 32767, and not at 32768, which is one past the range
    // of the axis.
    QTest::newRow("beyond the desktop clamps") << fullHd << QList<H>{mouse(H::MouseMoved, 5000, -1)}
                                               << QList<UinputEvent>{absX(32767), absY(0), syn};
    // Positions count from the left edge of the desktop, not from 0. Pixel 0 is 1440 pixels in,
    // and 1440 * 32768 / 3360 is 14043.43, so 14044. Rounding to the nearest would give 14043, so
    // this row also pins the rounding up.
    QTest::newRow("a monitor left of the primary one") << QRect(-1440, 0, 3360, 1080)
                                                       << QList<H>{mouse(H::MouseMoved, -1440, 0),
                                                                   mouse(H::MouseMoved, 0, 0)}
                                                       << QList<UinputEvent>{absX(0), absY(0), syn,
                                                                             absX(14044), absY(0), syn};
    // A drag writes a position only. The button was pressed by the down event and stays pressed
    // until its up event, so it is not repeated here.
    QTest::newRow("right and other buttons") << none
                                             << QList<H>{mouse(H::RightMouseDown, 1, 2), mouse(H::RightMouseDragged, 3, 4),
                                                         mouse(H::OtherMouseDown, 3, 4), mouse(H::OtherMouseUp, 3, 4)}
                                             << QList<UinputEvent>{absX(1), absY(2), syn, button(1, BTN_RIGHT), syn,
                                                                   absX(3), absY(4), syn, absX(3), absY(4), syn,
                                                                   button(1, BTN_MIDDLE), syn, absX(3), absY(4), syn,
                                                                   button(0, BTN_MIDDLE), syn};
    // A release the HID system is told not to move the cursor for leaves it where it is.
    QTest::newRow("a release that keeps the cursor")
        << none << QList<H>{{H::RightMouseUp, 50, 60, false}} << QList<UinputEvent>{button(0, BTN_RIGHT), syn};
    // Not even a closing report is written, so a reader of the device sees no sign of the event.
    QTest::newRow("a type that is no mouse event writes nothing") << none << QList<H>{mouse(12, 1, 2)}
                                                                  << QList<UinputEvent>{};
}

void TestHidEventPoster::writesEachMouseEvent()
{
    QFETCH(QRect, desktop);
    QFETCH(QList<HidMouseEvent>, events);
    QFETCH(QList<UinputEvent>, written);
    HidEventPoster poster;
    QList<UinputEvent> sink;
    poster.useDevice(std::make_unique<RecordingUinputSink>(&sink));
    // Opening this path would fail, and without a session pointer open() would then return false.
    // Its success shows that the device handed over is used and the path is not tried.
    poster.uinputPath = "/nonexistent/uinput";
    QVERIFY(poster.open()); // the device is there: no second one is made
    poster.setDesktop(desktop);
    for (const HidMouseEvent& e : events)
        poster.postMouseEvent(e);
    // The sink collects over all events of the row, so the comparison covers order and grouping as
    // well as values.
    QCOMPARE(sink, written);
}

void TestHidEventPoster::everyPixelOfTheDesktopIsReached_data()
{
    QTest::addColumn<int>("width");
    // 32768 is an exact multiple of 1024, so that width needs no rounding. The others leave
    // fractions, and at 7680 a pixel has only about 4.3 device values to itself, which leaves the
    // least room for error.
    for (int width : {1024, 1366, 1920, 3360, 7680})
        QTest::newRow(qPrintable(QString::number(width))) << width;
}

// The window system scales a device value v to pixel v * width / 32768, rounded down.
void TestHidEventPoster::everyPixelOfTheDesktopIsReached()
{
    QFETCH(int, width);
    HidEventPoster poster;
    QList<UinputEvent> sink;
    poster.useDevice(std::make_unique<RecordingUinputSink>(&sink));
    poster.setDesktop(QRect(0, 0, width, 600));
    for (int x = 0; x < width; ++x) {
        // Leaves just this move's events in the sink, so that the first one is its horizontal
        // position.
        sink.clear();
        poster.postMouseEvent(mouse(H::MouseMoved, x, 0));
        const int value = sink.first().value;
        QVERIFY(value >= 0 && value <= HidEventPoster::kAxisMaximum);
        // The way back rounds down, which is why the poster must round up. For pixel 1 of 1920 the
        // exact value is 17.07: 18 leads back to pixel 1, while 17 gives 0.996 and lands on pixel
        // 0.
        QCOMPARE(int(qint64(value) * width / (HidEventPoster::kAxisMaximum + 1)), x);
    }
}

void TestHidEventPoster::withoutUinputNothingIsPosted_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no node") << "missing" << "No such file or directory";
    // This file exists, so the reason must tell of a refused device and not of a missing path.
    QTest::newRow("not a uinput node") << "plain" << "refused the device";
}

void TestHidEventPoster::withoutUinputNothingIsPosted()
{
    QFETCH(QString, node);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    // Made for both rows; the row for the missing node just names a path beside it.
    QFile plain(dir.filePath("plain"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();

    HidEventPoster poster;
    poster.uinputPath = dir.filePath(node).toLocal8Bit();
    WarningCapture::lines.clear();
    {
        WarningCapture capture;
        QVERIFY(!poster.open());
    }
    // One failed open() gives exactly one warning, and that line has to carry both the reason and
    // the path.
    QCOMPARE(WarningCapture::lines.size(), 1);
    QVERIFY2(WarningCapture::lines.first().contains(reason), qPrintable(WarningCapture::lines.first()));
    QVERIFY2(WarningCapture::lines.first().contains(poster.uinputPath), qPrintable(WarningCapture::lines.first()));

    // The events reach no device, and say so.
    QVERIFY(!poster.postMouseEvent(mouse(H::LeftMouseDown, 3, 4)));
    QVERIFY(!poster.postMouseEvent(mouse(H::LeftMouseDragged, 5, 6)));
}

void TestHidEventPoster::withoutUinputTheSessionPointerTakesTheEvents()
{
    RecordingSessionPointer session;
    HidEventPoster poster;
    poster.uinputPath = "/nonexistent/uinput";
    poster.setSessionPointer(&session);
    // Nothing goes to it before the virtual pointer was tried.
    QVERIFY(!poster.postMouseEvent(mouse(H::MouseMoved, 1, 2)));
    WarningCapture::lines.clear();
    {
        WarningCapture capture;
        QVERIFY(poster.open());
        // The second call succeeds as well but must not warn again, which the count below checks.
        QVERIFY(poster.open());
    }
    QCOMPARE(WarningCapture::lines.size(), 1);
    QVERIFY2(WarningCapture::lines.first().contains("XTest"), qPrintable(WarningCapture::lines.first()));
    // True only once open() has settled on the session pointer; setting the pointer alone does not
    // start posting.
    QVERIFY(poster.postsToSession());
    // The false flag asks for the cursor to be left alone. It has to reach the session pointer
    // unchanged, as that is what must honour it.
    const HidMouseEvent release(H::LeftMouseUp, 5, 6, false);
    QVERIFY(poster.postMouseEvent(mouse(H::LeftMouseDown, 3, 4)));
    QVERIFY(poster.postMouseEvent(release));
    // The positions arrive as posted, not scaled to the device axis. The extra parentheses keep
    // the commas of the list from splitting the macro's arguments.
    QCOMPARE(session.events, (QList<H>{mouse(H::LeftMouseDown, 3, 4), release}));
    // Taken away (the process ends its session), the events reach nothing again.
    poster.setSessionPointer(nullptr);
    QVERIFY(!poster.postsToSession());
    QVERIFY(!poster.postMouseEvent(mouse(H::MouseMoved, 7, 8)));
    QCOMPARE(session.events.size(), 2);
}

void TestHidEventPoster::createsTheDeviceWhereUinputExists()
{
    if (!QFileInfo::exists("/dev/uinput"))
        QSKIP("this machine has no /dev/uinput (no uinput module): the device cannot be made here");
    QString reason;
    std::unique_ptr<UinputPointer> pointer = UinputPointer::create("/dev/uinput", HidEventPoster::kAxisMaximum, &reason);
    if (!pointer)
        QSKIP(qPrintable("/dev/uinput cannot be used here: " + reason));
    const QString node = pointer->deviceNode();
    QVERIFY(!node.isEmpty());
    // Opened before anything is posted, since an event device hands a reader only what happens
    // after it opened. Without O_NONBLOCK the reading loop below would wait forever once the queue
    // is empty.
    const int descriptor = ::open(node.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY2(descriptor >= 0, qPrintable(node));
    libevdev* device = nullptr;
    QCOMPARE(libevdev_new_from_fd(descriptor, &device), 0);
    QCOMPARE(QString(libevdev_get_name(device)), QString("VORN virtual pointer"));
    QCOMPARE(libevdev_get_abs_maximum(device, ABS_X), HidEventPoster::kAxisMaximum);
    QCOMPARE(libevdev_get_abs_maximum(device, ABS_Y), HidEventPoster::kAxisMaximum);
    QVERIFY(libevdev_has_event_code(device, EV_KEY, BTN_LEFT));
    QVERIFY(libevdev_has_event_code(device, EV_KEY, BTN_RIGHT));
    QVERIFY(libevdev_has_event_code(device, EV_KEY, BTN_MIDDLE));

    HidEventPoster poster;
    // The poster owns the device from here on and pointer is null, so the node's name had to be
    // asked for earlier.
    poster.useDevice(std::move(pointer));
    // The kernel drops a position equal to the one an axis already has, so both numbers must
    // differ from the axes' starting values to show up below.
    QVERIFY(poster.postMouseEvent(mouse(H::MouseMoved, 321, 123)));
    input_event read{};
    QList<UinputEvent> received;
    // Ends at the first status other than success, which includes the empty queue.
    while (libevdev_next_event(device, LIBEVDEV_READ_FLAG_NORMAL, &read) == LIBEVDEV_READ_STATUS_SUCCESS)
        received.append({read.type, read.code, read.value});
    QCOMPARE(received, (QList<UinputEvent>{absX(321), absY(123), syn}));
    libevdev_free(device);
    ::close(descriptor);
}

QTEST_GUILESS_MAIN(TestHidEventPoster)
#include "tst_hideventposter.moc"
