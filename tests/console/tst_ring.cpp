// The press-and-hold ring: when it shows, how far it is filled as a hold goes on, which device's
// records it follows, its window around the pointer and its settings, checked by geometry and by
// what the window draws.

#include "consolefixture.h"
#include "screenshot.h"

#include "console/interactivetouchwidget.h"

#include <QCursor>
#include <QtTest>

namespace {
_PointerEvent hold(unsigned char device, int elapsed, int total)
{
    _PointerEvent event = apitest::record(_EventTypeInteractiveTouch, device);
    event._pe._interactiveTouchEvent.elapsedTicks = elapsed;
    event._pe._interactiveTouchEvent.neededTicks = total;
    return event;
}

// A record of the first device's hold at a progress in percent; -1: the final record.
struct Progress
{
    int device;
    int percent;
};

_PointerEvent recordOf(const Progress& p)
{
    // A negative percent becomes 0 of 0 ticks, the final record. Otherwise 100 ticks are needed
    // and the elapsed ticks equal the percent, so 0 percent would be 0 of 100 and no final record.
    return p.percent < 0 ? hold(quint8(p.device), 0, 0) : hold(quint8(p.device), p.percent, 100);
}

bool painted(const QImage& image, const QPoint& at)
{
    // The window is translucent, so pixels without ink have an alpha near 0. The threshold at half
    // keeps faint smoothed edges from counting as painted.
    return qAlpha(image.pixel(at)) > 128;
}
}

// QtTest needs the list as a metatype to hold it in a data column and fetch it again. The
// declaration has to stand outside any namespace and after the complete type.
Q_DECLARE_METATYPE(QList<Progress>)

class TestRing : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fillFollowsTheHold_data();
    void fillFollowsTheHold();
    void windowAroundThePointer();
    void drawsClockwiseFromThreeOClock();
    void settings_data();
    void settings();

private:
    void finish()
    {
        // Whatever a test left: the final records of every device it used end the ring.
        for (int device : {7, 8})
            InteractiveTouchWidget::DoInteractiveTouch(hold(quint8(device), 0, 0));
    }

    std::unique_ptr<ConsoleFixture> theFixture;
};

void TestRing::initTestCase()
{
    theFixture.reset(new ConsoleFixture(QList<int>()));
    QVERIFY2(theFixture->start(), qPrintable(theFixture->error()));
}

// Runs before each data row too, so a row that leaves a setting empty gets the default and not the
// value of the row before.
void TestRing::init()
{
    for (const char* name : {"interactivetouchradius", "interactivetouchpenwidth", "interactivetouchpencolour"})
        ConsoleFixture::remove(0, name);
}

void TestRing::cleanup()
{
    finish();
    QVERIFY(!InteractiveTouchWidget::current());
}

void TestRing::fillFollowsTheHold_data()
{
    // The fills follow (percent - 40) * 100 / 60, rounded down: 42 gives 3, 48 gives 13 and 70
    // gives 50. Below 42 there is no ring, and a redraw at 95 or more fills it completely.
    QTest::addColumn<QList<Progress>>("records");
    QTest::addColumn<QList<int>>("fills"); // the ring's fill after each record; -1: no ring

    QTest::newRow("shown from 42 %") << QList<Progress>{{7, 20}, {7, 41}, {7, 42}}
                                     << QList<int>{-1, -1, 3};
    // 45 and 47 are less than 6 points past the last drawing at 42, so the fill stays at 3; 48 is
    // 6 past it and gives 13. In the same way 95 comes 1 point after 94 and leaves the fill at 90.
    QTest::newRow("redrawn every 6 points") << QList<Progress>{{7, 42}, {7, 45}, {7, 47}, {7, 48}, {7, 94}, {7, 95}}
                                            << QList<int>{3, 3, 3, 13, 90, 90};
    // Here 95 is 53 points after the last drawing, so it is drawn, and as full rather than as the
    // 91 of the formula.
    QTest::newRow("full from 95 %") << QList<Progress>{{7, 42}, {7, 95}, {7, 100}} << QList<int>{3, 100, 100};
    QTest::newRow("the final record removes it, a second changes nothing")
        << QList<Progress>{{7, 100}, {7, -1}, {7, -1}} << QList<int>{100, -1, -1};
    // 58 is just 2 points below 60 but is drawn at once, as (58 - 40) * 100 / 60 = 30.
    QTest::newRow("going back redraws at once, or removes it below 42 %")
        << QList<Progress>{{7, 60}, {7, 58}, {7, 30}} << QList<int>{33, 30, -1};
    // The ring belongs to device 7, which started it. Device 8 neither changes the fill nor ends
    // the ring.
    QTest::newRow("another device is ignored, its final record too")
        << QList<Progress>{{7, 50}, {8, 90}, {8, -1}, {7, 70}, {7, -1}} << QList<int>{16, 16, 16, 50, -1};
    QTest::newRow("the same progress twice is handled once") << QList<Progress>{{7, 50}, {7, 50}} << QList<int>{16, 16};
}

void TestRing::fillFollowsTheHold()
{
    QFETCH(QList<Progress>, records);
    QFETCH(QList<int>, fills);
    QList<int> seen;
    for (const Progress& progress : records) {
        InteractiveTouchWidget::DoInteractiveTouch(recordOf(progress));
        // Asked for anew after each record, because a final record or a fall below 42 percent
        // removes the ring and an older pointer would be stale.
        InteractiveTouchWidget* ring = InteractiveTouchWidget::current();
        seen << (ring ? ring->percent() : -1);
        if (ring)
            QVERIFY(ring->isVisible());
    }
    QCOMPARE(seen, fills);
}

void TestRing::windowAroundThePointer()
{
    // The pointer is placed before the first record, since the ring takes its position when it is
    // made.
    QCursor::setPos(500, 400);
    InteractiveTouchWidget::DoInteractiveTouch(hold(7, 50, 100));
    InteractiveTouchWidget* ring = InteractiveTouchWidget::current();
    QVERIFY(ring);
    // Radius 52 and pen width 9 by default: a 132-pixel square centred on the pointer.
    QCOMPARE(ring->geometry(), QRect(500 - 66, 400 - 66, 132, 132));
    QVERIFY(!ring->parentWidget());
    QCOMPARE(ring->windowType(), Qt::SplashScreen);
    QVERIFY(ring->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(ring->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(ring->testAttribute(Qt::WA_TranslucentBackground));
    // It does not follow the pointer.
    QCursor::setPos(100, 100);
    InteractiveTouchWidget::DoInteractiveTouch(hold(7, 90, 100));
    // 500 - 66 = 434 and 400 - 66 = 334: the place of the first record, although the pointer has
    // moved and the fill has been redrawn.
    QCOMPARE(ring->geometry().topLeft(), QPoint(434, 334));
}

void TestRing::drawsClockwiseFromThreeOClock()
{
    QCursor::setPos(300, 300);
    // 58 % of the hold fills 30 % of the ring: from 3 o'clock past 6 o'clock.
    InteractiveTouchWidget::DoInteractiveTouch(hold(7, 58, 100));
    InteractiveTouchWidget* ring = InteractiveTouchWidget::current();
    // 30 percent of the circle is 108 degrees: past 6 o'clock at 90 and short of 9 o'clock at 180.
    // That decides which of the four points below are painted.
    QCOMPARE(ring->percent(), 30);
    const QImage image = ring->grab().toImage();
    const int side = image.width();
    const int stroke = 9; // the stroke's middle lies pen width in from each side
    QVERIFY(painted(image, QPoint(side - stroke, side / 2)));  // 3 o'clock
    QVERIFY(painted(image, QPoint(side / 2, side - stroke)));  // 6 o'clock
    QVERIFY(!painted(image, QPoint(stroke, side / 2)));        // 9 o'clock
    QVERIFY(!painted(image, QPoint(side / 2, stroke)));        // 12 o'clock
    // Building a QColor from a pixel leaves out its alpha, so this compares red, green and blue
    // alone.
    QCOMPARE(QColor(image.pixel(side / 2, side - stroke)).rgb(), QColor(56, 120, 190).rgb());

    // The record updates the ring that is already showing, so the pointer from above stays valid.
    InteractiveTouchWidget::DoInteractiveTouch(hold(7, 100, 100));
    const QImage full = ring->grab().toImage();
    QVERIFY(painted(full, QPoint(stroke, side / 2)));
    QVERIFY(painted(full, QPoint(side / 2, stroke)));
    QVERIFY(!painted(full, QPoint(side / 2, side / 2))); // the middle stays clear
    QVERIFY(!saveScreenshot(*ring, "interactivetouchring").isEmpty());
}

void TestRing::settings_data()
{
    QTest::addColumn<QString>("radius");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<int>("side");
    QTest::addColumn<QColor>("pen");

    // The side is 2 * (radius + pen width) + 10: the defaults give 2 * (52 + 9) + 10 = 132, and 30
    // with 20 gives 110.
    const QColor standard(56, 120, 190);
    QTest::newRow("defaults") << "" << "" << "" << 132 << standard;
    QTest::newRow("zeros are the defaults") << "0" << "0" << "" << 132 << standard;
    QTest::newRow("a red ring") << "30" << "20" << "255,0,0" << 110 << QColor(255, 0, 0);
    QTest::newRow("two parts give the default colour") << "" << "" << "255,0" << 132 << standard;
    // The other parts keep their values, so 255,x,9 becomes red 255, green 0 and blue 9.
    QTest::newRow("a part that is no number counts as 0") << "" << "" << "255,x,9" << 132 << QColor(255, 0, 9);
    QTest::newRow("16 characters do not fit the setting's buffer")
        << "" << "" << "255,000,00000000" << 132 << standard;
    // One character less than the row before and the text is read: the long third part is just
    // zeros, so the colour is plain red.
    QTest::newRow("15 characters do") << "" << "" << "255,000,0000000" << 132 << QColor(255, 0, 0);
}

void TestRing::settings()
{
    QFETCH(QString, radius);
    QFETCH(QString, width);
    QFETCH(QString, colour);
    QFETCH(int, side);
    QFETCH(QColor, pen);
    // An empty column leaves its setting unset. All three are written before the first record,
    // because the ring that it creates is the one measured.
    if (!radius.isEmpty())
        QVERIFY(ConsoleFixture::set(0, "interactivetouchradius", radius));
    if (!width.isEmpty())
        QVERIFY(ConsoleFixture::set(0, "interactivetouchpenwidth", width));
    if (!colour.isEmpty())
        QVERIFY(ConsoleFixture::set(0, "interactivetouchpencolour", colour));
    // 50 percent is past the 42 at which the ring appears, so this single record is enough to make
    // it.
    InteractiveTouchWidget::DoInteractiveTouch(hold(7, 50, 100));
    InteractiveTouchWidget* ring = InteractiveTouchWidget::current();
    QVERIFY(ring);
    QCOMPARE(ring->size(), QSize(side, side));
    QCOMPARE(ring->colour(), pen);
}

QTEST_MAIN(TestRing)
#include "tst_ring.moc"
