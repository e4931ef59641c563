// The session pointer of a user-session process: HID mouse events faked on a private X server,
// read back by an XInput2 listener as another client sees them.

#include "xvfbserver.h"

#include "platform/x11/xtestpointer.h"

#include <QtTest>

#include "xinputlistener.h" // after Qt: Xlib's macros clash with Qt's headers

namespace {
using H = HidMouseEvent;
}

Q_DECLARE_METATYPE(QList<HidMouseEvent>)

class TestXTestPointer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void eventsReachTheServer_data();
    void eventsReachTheServer();
    void heldButtonsAreReleasedWhenItGoes();

private:
    XvfbServer theServer;
    XInputListener theListener;
};

void TestXTestPointer::initTestCase()
{
    QVERIFY2(theServer.start(), qPrintable(theServer.error()));
    QVERIFY(theListener.open(theServer.displayName()));
}

void TestXTestPointer::cleanupTestCase()
{
    theListener.close();
    theServer.stop();
}

void TestXTestPointer::eventsReachTheServer_data()
{
    QTest::addColumn<QList<HidMouseEvent>>("events");
    QTest::addColumn<QString>("buttons");
    QTest::addColumn<QPoint>("pointer");

    QTest::newRow("a left drag") << QList<H>{{H::LeftMouseDown, 100, 100}, {H::LeftMouseDragged, 140, 120},
                                             {H::LeftMouseUp, 150, 130}}
                                 << "press 1 at 100,100 | release 1 at 150,130" << QPoint(150, 130);
    QTest::newRow("a release that keeps the cursor")
        << QList<H>{{H::LeftMouseDown, 200, 200}, {H::LeftMouseUp, 400, 400, false}}
        << "press 1 at 200,200 | release 1 at 200,200" << QPoint(200, 200);
    QTest::newRow("the right and the other button")
        << QList<H>{{H::RightMouseDown, 10, 20}, {H::RightMouseUp, 10, 20}, {H::OtherMouseDown, 30, 40},
                    {H::OtherMouseUp, 30, 40}}
        << "press 3 at 10,20 | release 3 at 10,20 | press 2 at 30,40 | release 2 at 30,40" << QPoint(30, 40);
}

void TestXTestPointer::eventsReachTheServer()
{
    QFETCH(QList<HidMouseEvent>, events);
    QFETCH(QString, buttons);
    QFETCH(QPoint, pointer);
    XTestPointer session(theServer.displayName());
    theListener.read(50);
    theListener.clear();
    for (const HidMouseEvent& event : events)
        QVERIFY(session.postMouseEvent(event));
    // Each event has been handled by the server when the call returns.
    theListener.read(100);
    QCOMPARE(theListener.describeButtons(), buttons);
    QCOMPARE(theListener.pointer(), pointer);
    // Key and scroll types are not the pointer's.
    QVERIFY(!session.postMouseEvent({H::KeyDown, 0, 0}));
}

void TestXTestPointer::heldButtonsAreReleasedWhenItGoes()
{
    theListener.read(50);
    theListener.clear();
    {
        XTestPointer session(theServer.displayName());
        QVERIFY(session.postMouseEvent({H::LeftMouseDown, 60, 70}));
    }
    theListener.read(100);
    QCOMPARE(theListener.describeButtons(), QString("press 1 at 60,70 | release 1 at 60,70"));
}

QTEST_GUILESS_MAIN(TestXTestPointer)
#include "tst_xtestpointer.moc"
