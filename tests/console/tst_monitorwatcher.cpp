// The monitor watcher against the real daemon with a desktop of the test's choosing: the layout
// text, the count and the names published once and then only on a change, the edge cases of a
// tick, and the displays' rotations copied to the devices bound to them.

#include "consolefixture.h"

#include "console/displaymetrics.h"
#include "console/mymainwindow.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QtTest>

namespace {
const unsigned char kFirst = 7;
const unsigned char kSecond = 8;
// The text starts with the primary screen's left, top, bottom and right, then gives the same four
// for each screen in turn, then one rotation per screen. Edges are the last pixel inside: the
// second screen ends at 1440 + 1920 - 1 = 3359 and 1080 - 1 = 1079.
const QString kTwoScreens = "0:0:899:1439:0:0:899:1439:1440:0:1079:3359:0:0:";

QList<DisplayInfo> twoScreens(const QString& firstName = "Main", const QString& secondName = "Side")
{
    return {ConsoleFixture::display(1, firstName, QRect(0, 0, 1440, 900), true),
            ConsoleFixture::display(2, secondName, QRect(1440, 0, 1920, 1080))};
}

// The result holds the count at index 0, the layout text at 1 and the names from 2 on; names are
// numbered from 1 in the settings.
QStringList published(int names)
{
    QStringList values{ConsoleFixture::get(0, "monitorsetupcount"), ConsoleFixture::get(0, "monitorsetupmetrics")};
    for (int i = 1; i <= names; ++i)
        values << ConsoleFixture::get(0, QString("monitorsetupname-%1").arg(i));
    return values;
}
}

class TestMonitorWatcher : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void displayRectangles();
    void publishesOnceThenOnlyChanges();
    void nothingWrittenWhenTheDriverHoldsTheLayout();
    void manualLayoutIsLeftAlone();
    void aDisplayWithoutANameHoldsTheTick();
    void namesOutsideAsciiArePublishedOnce();
    void unpluggedScreenLeavesItsName();
    void rotationIsCopiedToBoundDevices();
    void rotationFieldsFollowDisplayIds();
    void aScreenBeyondTheDisplayListIsUnnamed();
    void jiggleOnlyWhenConfigured();

private:
    // One watcher tick of a new main window; the settings written by it.
    int tick(MyMainWindow& window)
    {
        // Called directly, so the tests need no timer. The drain comes before the count is taken,
        // so that all the writes of this tick are in it. A failed drain gives -1, which matches no
        // expected number. Taking the count also resets it, so successive ticks are measured
        // separately.
        window.OnMonitorWatcher();
        if (!theFixture->drain())
            return -1;
        return theFixture->takeSettingsChanges();
    }

    std::unique_ptr<ConsoleFixture> theFixture;
};

void TestMonitorWatcher::initTestCase()
{
    theFixture.reset(new ConsoleFixture({kFirst, kSecond}));
    QVERIFY2(theFixture->start(), qPrintable(theFixture->error()));
}

// Runs before each test. The pattern also removes the manual switch and any numbered names, and
// the devices lose their screen and angle.
void TestMonitorWatcher::init()
{
    ConsoleFixture::remove(0, "monitorsetup*");
    for (unsigned char device : {kFirst, kSecond}) {
        ConsoleFixture::remove(device, "monitor_number");
        ConsoleFixture::remove(device, "private.screen_rotation.angle");
    }
    theFixture->displays.list = twoScreens();
    QVERIFY(theFixture->drain());
    // The removals above are changes too. They are drained and thrown away, so a test's first tick
    // counts from zero.
    theFixture->takeSettingsChanges();
}

void TestMonitorWatcher::displayRectangles()
{
    theFixture->displays.list = {ConsoleFixture::display(1, "Main", QRect(0, 0, 1920, 1080), true),
                                 ConsoleFixture::display(2, "Left", QRect(-1280, 0, 1280, 1024))};
    std::vector<std::pair<QString, QRect>> metrics{{"kept", QRect(1, 2, 3, 4)}};
    GetConnectedMonitorMetrics(metrics);
    QCOMPARE(int(metrics.size()), 3); // appended, not cleared
    QCOMPARE(metrics.at(1).first, QString("Main"));
    QCOMPARE(metrics.at(1).second, QRect(QPoint(0, 0), QPoint(1919, 1079)));
    QCOMPARE(metrics.at(2).second.left(), -1280);
    // The left screen spans -1280 to -1280 + 1280 - 1 = -1, the column just before the primary
    // screen.
    QCOMPARE(metrics.at(2).second.right(), -1);

    theFixture->displays.list.clear();
    GetConnectedMonitorMetrics(metrics);
    // With no displays the call adds nothing, and the three older entries stay.
    QCOMPARE(int(metrics.size()), 3);

    for (int i = 0; i < 33; ++i)
        theFixture->displays.list << ConsoleFixture::display(quint32(100 + i), QString::number(i), QRect(i * 100, 0, 100, 100));
    metrics.clear();
    GetConnectedMonitorMetrics(metrics);
    // At most 32 displays are taken. The names run from 0, so the last one is 31 and the 33rd
    // display is dropped.
    QCOMPARE(int(metrics.size()), 32);
    QCOMPARE(metrics.back().first, QString("31"));
}

void TestMonitorWatcher::publishesOnceThenOnlyChanges()
{
    MyMainWindow window;
    // The count, the text and both names.
    QCOMPARE(tick(window), 4);
    QCOMPARE(published(2), QStringList({"2", kTwoScreens, "Main", "Side"}));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(tick(window), 0);

    // A renamed display: everything again.
    theFixture->displays.list = twoScreens("Main", "Projector");
    // One changed name makes the tick write the count, the text and both names, not just that
    // name.
    QCOMPARE(tick(window), 4);
    QCOMPARE(published(2).last(), QString("Projector"));
    QCOMPARE(tick(window), 0);

    // A moved display: a new text.
    theFixture->displays.list[1].geometry.moveTo(1440, 100);
    QCOMPARE(tick(window), 4);
    // The move keeps the size, so the bottom edge becomes 100 + 1080 - 1 = 1179 while left and
    // right stay.
    QCOMPARE(published(2).at(1), QString("0:0:899:1439:0:0:899:1439:1440:100:1179:3359:0:0:"));
}

void TestMonitorWatcher::nothingWrittenWhenTheDriverHoldsTheLayout()
{
    QVERIFY(ConsoleFixture::set(0, "monitorsetupcount", "2"));
    QVERIFY(ConsoleFixture::set(0, "monitorsetupmetrics", kTwoScreens));
    QVERIFY(ConsoleFixture::set(0, "monitorsetupname-1", "Main"));
    QVERIFY(ConsoleFixture::set(0, "monitorsetupname-2", "Side"));
    QVERIFY(theFixture->drain());
    // Drops the four writes made by the test itself. The window is new and has published nothing,
    // so a tick of 0 shows that it compares with the values the driver holds.
    theFixture->takeSettingsChanges();
    MyMainWindow window;
    QCOMPARE(tick(window), 0);
}

void TestMonitorWatcher::manualLayoutIsLeftAlone()
{
    QVERIFY(ConsoleFixture::set(0, "monitorsetupmetrics.manual", "1"));
    // The device is bound to the second screen, which is turned by 90 degrees, so there is a
    // rotation waiting to be copied.
    QVERIFY(ConsoleFixture::set(kSecond, "monitor_number", "2"));
    theFixture->displays.list[1].rotation = 90;
    QVERIFY(theFixture->drain());
    theFixture->takeSettingsChanges();
    MyMainWindow window;
    // With the manual switch on, the tick writes neither the layout nor the bound device's angle.
    QCOMPARE(tick(window), 0);
    QCOMPARE(tick(window), 0);
    QCOMPARE(ConsoleFixture::get(0, "monitorsetupmetrics"), QString());
    // The rotation copy still runs.
    window.StartMonitorWatcher();
    QCOMPARE(ConsoleFixture::get(kSecond, "private.screen_rotation.angle"), QString("90"));
    QVERIFY(window.findChild<QTimer*>("monitorWatcher")->isActive());
    // Starting the watcher copies the rotation at once and leaves a timer running that ticks once
    // a second.
    QCOMPARE(window.findChild<QTimer*>("monitorWatcher")->interval(), 1000);
}

void TestMonitorWatcher::aDisplayWithoutANameHoldsTheTick()
{
    MyMainWindow window;
    QCOMPARE(tick(window), 4);
    theFixture->displays.list = twoScreens("Renamed", "");
    // The second display's empty name holds back the whole tick, so the first display's new name
    // is not published either.
    QCOMPARE(tick(window), 0);
    QCOMPARE(published(2).at(2), QString("Main"));
}

void TestMonitorWatcher::namesOutsideAsciiArePublishedOnce()
{
    theFixture->displays.list = twoScreens(QString::fromUtf8("Écran Öko"), QString::fromUtf8("显示器"));
    MyMainWindow window;
    QCOMPARE(tick(window), 4);
    QCOMPARE(published(2).mid(2), QStringList({QString::fromUtf8("Écran Öko"), QString::fromUtf8("显示器")}));
    // Read back they compare equal: no republication every second.
    QCOMPARE(tick(window), 0);
    QCOMPARE(tick(window), 0);
}

void TestMonitorWatcher::unpluggedScreenLeavesItsName()
{
    MyMainWindow window;
    QCOMPARE(tick(window), 4);
    theFixture->displays.list.removeLast();
    // Three writes: the count, the shorter text and the one remaining name. The second name is
    // neither rewritten nor removed, so a reader has to go by the count.
    QCOMPARE(tick(window), 3);
    QCOMPARE(published(2), QStringList({"1", "0:0:899:1439:0:0:899:1439:0:", "Main", "Side"}));
}

void TestMonitorWatcher::rotationIsCopiedToBoundDevices()
{
    MyMainWindow window;
    // Publishes the layout before the devices are bound, so that the later count comes from the
    // rotation alone.
    QCOMPARE(tick(window), 4);
    // Both devices on the second screen, one of them already at 90 degrees.
    QVERIFY(ConsoleFixture::set(kFirst, "monitor_number", "2"));
    QVERIFY(ConsoleFixture::set(kSecond, "monitor_number", "2"));
    QVERIFY(ConsoleFixture::set(kSecond, "private.screen_rotation.angle", "90"));
    QVERIFY(theFixture->drain());
    theFixture->takeSettingsChanges();

    theFixture->displays.list[1].rotation = 90;
    // The text, count and names, and the one device that did not hold 90 yet.
    QCOMPARE(tick(window), 5);
    QCOMPARE(ConsoleFixture::get(0, "monitorsetupmetrics"), QString("0:0:899:1439:0:0:899:1439:1440:0:1079:3359:0:90:"));
    // The tick's five writes are the layout's four and this device's angle. The other device
    // already held 90 and is not written again.
    QCOMPARE(ConsoleFixture::get(kFirst, "private.screen_rotation.angle"), QString("90"));
    QCOMPARE(ConsoleFixture::get(kSecond, "private.screen_rotation.angle"), QString("90"));
}

void TestMonitorWatcher::rotationFieldsFollowDisplayIds()
{
    theFixture->displays.list = {ConsoleFixture::display(9, "Main", QRect(0, 0, 1440, 900), true, 180),
                                 ConsoleFixture::display(3, "Side", QRect(1440, 0, 1920, 1080), false, 270)};
    MyMainWindow window;
    QCOMPARE(tick(window), 4);
    // The rectangles keep the order of the display list, but the rotations go by ascending display
    // id: 270 of display 3 comes before 180 of display 9.
    QCOMPARE(ConsoleFixture::get(0, "monitorsetupmetrics"), QString("0:0:899:1439:0:0:899:1439:1440:0:1079:3359:270:180:"));
}

void TestMonitorWatcher::aScreenBeyondTheDisplayListIsUnnamed()
{
    theFixture->displays.list.clear();
    for (int i = 0; i < 33; ++i)
        theFixture->displays.list << ConsoleFixture::display(quint32(i + 1), QString("D%1").arg(i + 1), QRect(i * 100, 0, 100, 100), i == 0);
    MyMainWindow window;
    // The name is looked up by rectangle. x = 3200 is the 33rd screen, beyond the 32 displays that
    // are listed; x = 3100 is the 32nd and still has its name.
    QCOMPARE(window.GetMonitorNameAt(QRect(3200, 0, 100, 100)), QString("<unnamed>"));
    QCOMPARE(window.GetMonitorNameAt(QRect(3100, 0, 100, 100)), QString("D32"));
    window.OnMonitorWatcher();
    QCOMPARE(ConsoleFixture::get(0, "monitorsetupcount"), QString("33"));
    // All 33 screens are counted, and the last is published with the placeholder. As that is not
    // empty, it does not hold the tick as a missing name would.
    QCOMPARE(ConsoleFixture::get(0, "monitorsetupname-33"), QString("<unnamed>"));
}

void TestMonitorWatcher::jiggleOnlyWhenConfigured()
{
    MyMainWindow window;
    QCursor::setPos(500, 500);
    QElapsedTimer timer;
    timer.start();
    window.APIReady();
    // Without the setting the pointer stays where it was put.
    QCOMPARE(QCursor::pos(), QPoint(500, 500));
    // The configured jiggle moves the pointer away and back, then settles for 11 s in all.
    QVERIFY(ConsoleFixture::set(0, "startup.jiggle_pointer", "40"));
    timer.restart();
    window.APIReady();
    // The call returns after the settling time, so this test takes at least 11 seconds.
    QVERIFY(timer.elapsed() >= 11000);
    QCOMPARE(QCursor::pos(), QPoint(500, 500));
    // The removal before each test does not cover this setting, so the test takes it back itself.
    ConsoleFixture::remove(0, "startup.jiggle_pointer");
}

QTEST_MAIN(TestMonitorWatcher)
#include "tst_monitorwatcher.moc"
