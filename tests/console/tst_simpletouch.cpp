// Simple touch: digitiser records turned into mouse events through both back ends (the HID
// system poster and the session's Quartz poster), the back end's setting read only after a
// pause, click counting, and a touch injected into a virtual device of the real daemon reaching
// the poster.

#include "consolefixture.h"

#include "console/quartzmouseposter.h"
#include "console/simpletouch.h"

#include "vornapiinternal.h"

#include <QMap>
#include <QtTest>

namespace {
const unsigned char kDevice = 7;

// One digitiser record of a sequence, and when it comes.
struct Step
{
    qint64 at = 0; // ms
    _PointerEvent record{};
};

Step step(qint64 at, int status, int valid, int x, int y, int stylus = 0, int device = kDevice, bool portOff = false)
{
    Step s;
    s.at = at;
    s.record = apitest::record(_EventTypeDigitiserEvent, quint8(device));
    s.record.stylus = quint8(stylus);
    s.record.sourceReport = 1;
    s.record.mousePortOff = portOff ? 1 : 0;
    s.record._pe._digitiserEvent.contactStatus = quint8(status);
    s.record._pe._digitiserEvent.statusValid = quint8(valid);
    s.record._pe._digitiserEvent.sx = x;
    s.record._pe._digitiserEvent.sy = y;
    return s;
}

const int kTip = _DigitiserTip;
const int kRange = _DigitiserInRange;
const int kTipOnly = _DigitiserTip;              // a screen that reports no range
const int kTipAndRange = _DigitiserTip | _DigitiserInRange; // a pen

using Hid = HidMouseEvent;
struct Quartz
{
    int type;
    QPointF at;
    qint64 clicks;
};

QList<Quartz> quartzPosts(const QList<SyntheticEvent>& posted)
{
    QList<Quartz> events;
    for (const SyntheticEvent& event : posted)
        events.append({event.mouse.type, event.mouse.position, event.mouse.clickState});
    return events;
}

QString describe(const QList<Hid>& events)
{
    QStringList parts;
    for (const Hid& e : events)
        parts << QString("%1@%2,%3").arg(e.type).arg(e.x).arg(e.y);
    return parts.join(' ');
}

QString describe(const QList<Quartz>& events)
{
    QStringList parts;
    for (const Quartz& e : events)
        parts << QString("%1@%2,%3#%4").arg(e.type).arg(e.at.x()).arg(e.at.y()).arg(e.clicks);
    return parts.join(' ');
}

// Settings of the test's choosing; each read is counted.
struct Settings
{
    QMap<QString, QString> values;
    QMap<QString, int> reads;

    SimpleTouch::SettingReader reader()
    {
        return [this](unsigned char, const QString& name) {
            ++reads[name];
            return values.value(name);
        };
    }
};
}

Q_DECLARE_METATYPE(QList<Step>)
Q_DECLARE_METATYPE(QList<Hid>)
Q_DECLARE_METATYPE(QList<Quartz>)

class TestSimpleTouch : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void postsOfRecordSequences_data();
    void postsOfRecordSequences();
    void backEndIsReadAgainOnlyAfterAPause();
    void promptAtTheFirstRecord_data();
    void promptAtTheFirstRecord();
    void clicksAreCounted();
    void anUnopenedPosterIsNotAskedOnEveryRecord();
    void injectedTouchReachesThePoster();

private:
    RecordingHidEventPoster theHid;
    RecordingSyntheticInput theSession;
    FakeAccessibility theAccessibility;
};

void TestSimpleTouch::initTestCase()
{
    theHid.useDevice(std::make_unique<NullUinputSink>()); // no uinput device for the tests
}

void TestSimpleTouch::postsOfRecordSequences_data()
{
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<QList<Hid>>("hid");
    QTest::addColumn<QList<Quartz>>("quartz");

    QTest::newRow("tap of a screen")
        << QList<Step>{step(0, kTip, kTipOnly, 100, 200), step(10, kTip, kTipOnly, 110, 210), step(20, 0, kTipOnly, 110, 210)}
        << QList<Hid>{{Hid::LeftMouseDragged, 100, 200}, {Hid::LeftMouseDown, 100, 200}, {Hid::LeftMouseDragged, 110, 210},
                      {Hid::MouseMoved, 110, 210}, {Hid::LeftMouseUp, 110, 210}}
        << QList<Quartz>{{6, {100, 200}, 0}, {1, {100, 200}, 1}, {6, {110, 210}, 1}, {5, {110, 210}, 1}, {2, {110, 210}, 1}};
    QTest::newRow("mouse port off moves nothing")
        << QList<Step>{step(0, kTip, kTipOnly, 100, 200, 0, kDevice, true), step(10, 0, kTipOnly, 100, 200, 0, kDevice, true)}
        << QList<Hid>{} << QList<Quartz>{};
    QTest::newRow("a second finger waits for the first to lift")
        << QList<Step>{step(0, kTip, kTipOnly, 10, 10, 0), step(5, kTip, kTipOnly, 50, 50, 1), step(10, 0, kTipOnly, 10, 10, 0),
                       step(15, kTip, kTipOnly, 60, 60, 1)}
        << QList<Hid>{{Hid::LeftMouseDragged, 10, 10}, {Hid::LeftMouseDown, 10, 10}, {Hid::MouseMoved, 10, 10},
                      {Hid::LeftMouseUp, 10, 10}, {Hid::LeftMouseDragged, 60, 60}, {Hid::LeftMouseDown, 60, 60}}
        << QList<Quartz>{{6, {10, 10}, 0}, {1, {10, 10}, 1}, {5, {10, 10}, 1}, {2, {10, 10}, 1}, {6, {60, 60}, 1}, {1, {60, 60}, 1}};
    QTest::newRow("a pen hovers, touches and leaves the range")
        << QList<Step>{step(0, kRange, kTipAndRange, 5, 5), step(5, kTip | kRange, kTipAndRange, 6, 6),
                       step(10, 0, kTipAndRange, 7, 7), step(15, 0, kTipAndRange, 8, 8)}
        // Out of range: no move; the release where the pen was last seen (HID) or at the record (Quartz).
        << QList<Hid>{{Hid::MouseMoved, 5, 5}, {Hid::LeftMouseDragged, 6, 6}, {Hid::LeftMouseDown, 6, 6}, {Hid::LeftMouseUp, 6, 6}}
        << QList<Quartz>{{5, {5, 5}, 0}, {6, {6, 6}, 0}, {1, {6, 6}, 1}, {2, {7, 7}, 1}};
    QTest::newRow("positions keep their low 16 bits")
        << QList<Step>{step(0, kTip, kTipOnly, 40000, 70000), step(10, 0, kTipOnly, 40000, 70000)}
        << QList<Hid>{{Hid::LeftMouseDragged, -25536, 4464}, {Hid::LeftMouseDown, -25536, 4464}, {Hid::MouseMoved, -25536, 4464},
                      {Hid::LeftMouseUp, -25536, 4464}}
        // Quartz moves take the low 16 bits too, presses and releases the whole position.
        << QList<Quartz>{{6, {-25536, 4464}, 0}, {1, {40000, 70000}, 1}, {5, {-25536, 4464}, 1}, {2, {40000, 70000}, 1}};
    QTest::newRow("a pause ends the contact")
        << QList<Step>{step(0, kTip, kTipOnly, 10, 10, 0), step(400, kTip, kTipOnly, 20, 20, 0), step(410, kTip, kTipOnly, 90, 90, 1)}
        // After the pause the next record of any contact starts a new one.
        << QList<Hid>{{Hid::LeftMouseDragged, 10, 10}, {Hid::LeftMouseDown, 10, 10}, {Hid::LeftMouseDragged, 20, 20},
                      {Hid::LeftMouseDragged, 90, 90}}
        << QList<Quartz>{{6, {10, 10}, 0}, {1, {10, 10}, 1}, {6, {20, 20}, 1}, {6, {90, 90}, 1}};
}

void TestSimpleTouch::postsOfRecordSequences()
{
    QFETCH(QList<Step>, steps);
    QFETCH(QList<Hid>, hid);
    QFETCH(QList<Quartz>, quartz);
    ScopedPlatformFake<HidEventPoster> hidGuard(&theHid);
    ScopedPlatformFake<SyntheticInput> sessionGuard(&theSession);

    for (const QString& interface : {QString(), QString("simpletouch_cg")}) {
        theHid.clearPosted();
        theSession.clearPosted();
        Settings settings;
        settings.values["active_touch_interface"] = interface;
        qint64 now = 0;
        QuartzMousePoster quartzPoster;
        SimpleTouch touch(settings.reader(), [&now] { return now; }, &quartzPoster);
        for (const Step& s : steps) {
            now = s.at;
            touch.handle(s.record);
        }
        if (interface.isEmpty()) {
            QVERIFY2(theHid.posted() == hid, qPrintable(describe(theHid.posted())));
            QVERIFY(theSession.posted().isEmpty());
        } else {
            const QList<Quartz> posted = quartzPosts(theSession.posted());
            QCOMPARE(describe(posted), describe(quartz));
            QVERIFY(theHid.posted().isEmpty());
        }
    }
}

void TestSimpleTouch::backEndIsReadAgainOnlyAfterAPause()
{
    ScopedPlatformFake<HidEventPoster> hidGuard(&theHid);
    ScopedPlatformFake<SyntheticInput> sessionGuard(&theSession);
    theHid.clearPosted();
    theSession.clearPosted();
    Settings settings;
    qint64 now = 0;
    QuartzMousePoster quartzPoster;
    SimpleTouch touch(settings.reader(), [&now] { return now; }, &quartzPoster);

    // A stroke of records 10 ms apart: one read at its start.
    for (int i = 0; i < 20; ++i) {
        now = i * 10;
        touch.handle(step(now, kTip, kTipOnly, 100 + i, 100).record);
        if (i == 5)
            settings.values["active_touch_interface"] = "simpletouch_cg";
    }
    QCOMPARE(settings.reads.value("active_touch_interface"), 1);
    // Records 250 ms apart are no pause either: still the HID system, still no read.
    now += 250;
    touch.handle(step(now, 0, kTipOnly, 120, 100).record);
    QCOMPARE(settings.reads.value("active_touch_interface"), 1);
    QVERIFY(theSession.posted().isEmpty());
    QCOMPARE(theHid.posted().size(), 20 + 1 + 2); // a drag each, the press, the lift's move and release

    // After more than 250 ms the changed back end takes over with this record.
    now += 251;
    touch.handle(step(now, kTip, kTipOnly, 300, 300).record);
    QCOMPARE(settings.reads.value("active_touch_interface"), 2);
    QCOMPARE(quartzPosts(theSession.posted()).first().type, 6);
}

void TestSimpleTouch::promptAtTheFirstRecord_data()
{
    QTest::addColumn<QString>("permission");
    QTest::addColumn<int>("prompts");
    QTest::newRow("at the first touch") << "1" << 1;
    QTest::newRow("at start") << "2" << 0;
    QTest::newRow("empty is at start") << "" << 0;
    QTest::newRow("never") << "0" << 0;
}

void TestSimpleTouch::promptAtTheFirstRecord()
{
    QFETCH(QString, permission);
    QFETCH(int, prompts);
    ScopedPlatformFake<HidEventPoster> hidGuard(&theHid);
    ScopedPlatformFake<Accessibility> accessibilityGuard(&theAccessibility);
    theAccessibility.clearPrompts();
    Settings settings;
    settings.values["macos.prompt_for_daemon_permission"] = permission;
    qint64 now = 0;
    SimpleTouch touch(settings.reader(), [&now] { return now; });
    for (int i = 0; i < 3; ++i) {
        now = i * 10;
        touch.handle(step(now, kTip, kTipOnly, 1, 1).record);
    }
    QCOMPARE(theAccessibility.prompts(), prompts);
    QCOMPARE(settings.reads.value("macos.prompt_for_daemon_permission"), 1);
}

void TestSimpleTouch::clicksAreCounted()
{
    ScopedPlatformFake<SyntheticInput> sessionGuard(&theSession);
    theSession.clearPosted();
    QuartzMousePoster poster;
    poster.setDoubleClickInterval(60000);
    poster.post(1, 100, 100);
    poster.post(2, 100, 100);
    poster.post(1, 110, 105); // within 17 pixels: the second click
    poster.post(2, 130, 105); // released 20 pixels from the press: no click
    poster.post(3, 130, 105); // another button: a first click
    poster.post(4, 130, 105);
    poster.post(1, 130, 105); // back to the left button: a first click again
    QList<qint64> counts;
    QList<int> buttons;
    for (const SyntheticEvent& event : theSession.posted()) {
        counts << event.mouse.clickState;
        buttons << event.mouse.button;
    }
    QCOMPARE(counts, QList<qint64>({1, 1, 2, 0, 1, 1, 1}));
    QCOMPARE(buttons, QList<int>({0, 0, 0, 0, 1, 1, 0}));

    // Beyond the double-click interval every press is a first click.
    theSession.clearPosted();
    poster.setDoubleClickInterval(0);
    poster.post(1, 5, 5);
    poster.post(1, 5, 5);
    QCOMPARE(theSession.posted().at(1).mouse.clickState, qint64(1));
}

void TestSimpleTouch::anUnopenedPosterIsNotAskedOnEveryRecord()
{
    ScopedPlatformFake<HidEventPoster> hidGuard(&theHid);
    theHid.useDevice(nullptr);
    theHid.uinputPath = "/nonexistent/uinput";
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^No virtual pointer"));
    const int opensBefore = theHid.opens();
    Settings settings;
    qint64 now = 0;
    SimpleTouch touch(settings.reader(), [&now] { return now; });
    for (int i = 0; i < 100; ++i) {
        now = i * 10;
        touch.handle(step(now, kTip, kTipOnly, 1, 1).record);
    }
    QCOMPARE(theHid.opens() - opensBefore, 1);
    // Still posted meanwhile; tried again once the retry time has passed.
    QCOMPARE(theHid.posted().size() > 100, true);
    now += SimpleTouch::kPortRetryMs;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^No virtual pointer"));
    touch.handle(step(now, kTip, kTipOnly, 1, 1).record);
    QCOMPARE(theHid.opens() - opensBefore, 2);
    theHid.useDevice(std::make_unique<NullUinputSink>());
}

void TestSimpleTouch::injectedTouchReachesThePoster()
{
    ConsoleFixture fixture({kDevice});
    QVERIFY2(fixture.start(), qPrintable(fixture.error()));
    StartSimpleTouch();
    QCOMPARE(fixture.hid.opens(), 1);

    const auto types = [&fixture] {
        QList<int> seen;
        for (const HidMouseEvent& event : fixture.hid.posted())
            seen << event.type;
        return seen;
    };
    // The registration reaches the daemon in the background: touch until the pointer moves.
    QElapsedTimer timer;
    timer.start();
    while (fixture.hid.posted().isEmpty() && timer.elapsed() < 10000) {
        HXApiInjectTouch(kDevice, 30000, 30000, 0, 0);
        QThread::msleep(50);
    }
    QVERIFY(!fixture.hid.posted().isEmpty());
    fixture.hid.clearPosted();
    QCOMPARE(HXApiInjectTouch(kDevice, 20000, 20000, 0, 1), 1);
    QCOMPARE(HXApiInjectTouch(kDevice, 20000, 20000, 0, 0), 1);
    QTRY_VERIFY_WITH_TIMEOUT(types().contains(HidMouseEvent::LeftMouseUp), 10000);
    QCOMPARE(types(), QList<int>({HidMouseEvent::LeftMouseDragged, HidMouseEvent::LeftMouseDown, HidMouseEvent::MouseMoved,
                                  HidMouseEvent::LeftMouseUp}));
    EndSimpleTouch();
}

QTEST_MAIN(TestSimpleTouch)
#include "tst_simpletouch.moc"
