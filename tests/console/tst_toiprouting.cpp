// Touch-over-IP routing: routing lines and segment maps as tables, and touches on a physical
// device's segment injected into a device of the real daemon and, for another host, into a
// stand-in driver on 127.0.0.2.

#include "consolefixture.h"
#include "fakeserver.h"

#include "console/mymainwindow.h"
#include "console/toiprouting.h"

#include "vornapiinternal.h"

#include <QtTest>

namespace {
const unsigned char kTarget = 5;   // virtual
const unsigned char kSource = 7;   // made physical
const unsigned char kVirtual = 8;  // virtual, with the source's monitor

using Routes = ToipRouting::Routes;

_PointerEvent touchAt(unsigned char device, int x, int y, bool touching, int stylus = 0)
{
    _PointerEvent event = apitest::record(_EventTypeDigitiserEvent, device);
    event.stylus = quint8(stylus);
    event._pe._digitiserEvent.contactStatus = touching ? _DigitiserTip : 0;
    event._pe._digitiserEvent.x = x;
    event._pe._digitiserEvent.y = y;
    return event;
}

QStringList describe(const Routes& routes)
{
    QStringList lines;
    for (const auto& route : routes)
        lines << route.first + " -> " + route.second.first + " " + QString::number(route.second.second);
    return lines;
}

QStringList describe(const std::vector<ToipRouting::Segment>& segments)
{
    QStringList lines;
    for (const ToipRouting::Segment& s : segments)
        lines << QString("%1 %2,%3-%4,%5").arg(s.name).arg(s.area.left()).arg(s.area.top()).arg(s.area.right()).arg(s.area.bottom());
    return lines;
}

int theWarnings = 0;
void countWarnings(QtMsgType type, const QMessageLogContext&, const QString&)
{
    if (type == QtWarningMsg)
        ++theWarnings;
}
}

class TestToipRouting : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void routingLines_data();
    void routingLines();
    void segmentMaps_data();
    void segmentMaps();
    void aMalformedMapIsLoggedOnce();
    void touchesReachALocalDevice();
    void touchesReachAnotherHost();

private:
    std::unique_ptr<ConsoleFixture> theFixture;
};

void TestToipRouting::initTestCase()
{
    theFixture.reset(new ConsoleFixture({kTarget, kSource, kVirtual}));
    QVERIFY2(theFixture->start(), qPrintable(theFixture->error()));
    QVERIFY(ConsoleFixture::set(kSource, "virtual_device", "0"));
    for (unsigned char device : {kSource, kVirtual}) {
        QVERIFY(ConsoleFixture::set(device, "monitor_number", "1"));
        QVERIFY(ConsoleFixture::set(device, "source_segment_map", "2x1"));
    }
}

void TestToipRouting::init()
{
    ConsoleFixture::remove(0, "toip.routing");
}

void TestToipRouting::routingLines_data()
{
    QTest::addColumn<QString>("routing");
    QTest::addColumn<QStringList>("routes");

    QTest::newRow("a route") << "1:2;localhost;5" << QStringList{"1:2 -> localhost 5"};
    QTest::newRow("two or four fields are no route") << "1;localhost\n1;a;b;5" << QStringList();
    QTest::newRow("empty fields are dropped") << "1;;localhost;5" << QStringList{"1 -> localhost 5"};
    QTest::newRow("empty lines are skipped") << "\n\n1;host;3\n\n" << QStringList{"1 -> host 3"};
    QTest::newRow("the later line of a segment wins") << "1;a;3\n1;b;4" << QStringList{"1 -> b 4"};
    QTest::newRow("a handle that is no number is 0") << "1;a;x" << QStringList{"1 -> a 0"};
    QTest::newRow("the handle's low 8 bits") << "1;a;261" << QStringList{"1 -> a 5"};
}

void TestToipRouting::routingLines()
{
    QFETCH(QString, routing);
    QFETCH(QStringList, routes);
    QCOMPARE(describe(ToipRouting::parseRoutes(routing)), routes);
}

void TestToipRouting::segmentMaps_data()
{
    QTest::addColumn<QString>("map");
    QTest::addColumn<QStringList>("segments");

    QTest::newRow("empty: the whole area") << "" << QStringList{"3 0,0-65535,65535"};
    QTest::newRow("two columns: the last reaches the edge")
        << "2x1" << QStringList{"3:1 0,0-32767,65535", "3:2 32767,0-65535,65535"};
    QTest::newRow("row by row") << "2x2" << QStringList{"3:1 0,0-32767,32767", "3:2 32767,0-65535,32767",
                                                        "3:3 0,32767-32767,65535", "3:4 32767,32767-65535,65535"};
    QTest::newRow("one by one is named with its number") << "1x1" << QStringList{"3:1 0,0-65535,65535"};
    QTest::newRow("three rows") << "1x3" << QStringList{"3:1 0,0-65535,21845", "3:2 0,21845-65535,43690",
                                                        "3:3 0,43690-65535,65535"};
    QTest::newRow("a leading x") << "x2" << QStringList();
    QTest::newRow("a leading X") << "X1" << QStringList();
    QTest::newRow("no columns") << "0x2" << QStringList();
    QTest::newRow("no rows") << "2x0" << QStringList();
}

void TestToipRouting::segmentMaps()
{
    QFETCH(QString, map);
    QFETCH(QStringList, segments);
    const std::vector<ToipRouting::Segment> built = ToipRouting::segmentsOf(9, map, "3");
    QCOMPARE(describe(built), segments);
    for (const ToipRouting::Segment& segment : built)
        QCOMPARE(int(segment.device), 9);
}

void TestToipRouting::aMalformedMapIsLoggedOnce()
{
    const QtMessageHandler previous = qInstallMessageHandler(countWarnings);
    theWarnings = 0;
    for (const char* map : {"2X2", "12x1", "ab", "2x", "2X2", "12x1"})
        QVERIFY(ToipRouting::segmentsOf(4, map, "1").empty());
    const int forDevice4 = theWarnings;
    QVERIFY(ToipRouting::segmentsOf(6, "2X2", "1").empty());
    qInstallMessageHandler(previous);
    QCOMPARE(forDevice4, 4);
    QCOMPARE(theWarnings, 5);
}

void TestToipRouting::touchesReachALocalDevice()
{
    apitest::RecordSink target;
    QCOMPARE(HXApiRegisterEvent(kTarget, target.context(), _EventTypeDigitiserEvent, &apitest::RecordSink::callback), 1);
    QVERIFY(theFixture->drain());
    QVERIFY(ConsoleFixture::set(0, "toip.routing", "1:2;localhost;5"));
    MyMainWindow window;
    window.TOIPSettings();
    QCOMPARE(describe(window.toipRouting().segments()),
             QStringList({"1:1 0,0-32767,65535", "1:2 32767,0-65535,65535"})); // the physical device's only

    // The left half has no route; a virtual device is never a source.
    window.TOIPEvent(touchAt(kSource, 1000, 1000, true));
    window.TOIPEvent(touchAt(kVirtual, 50000, 1000, true));
    // The right half, its last column included; the point on the shared edge is tried in the
    // first segment, which has no route, then in the second.
    window.TOIPEvent(touchAt(kSource, 50000, 2000, true, 1));
    window.TOIPEvent(touchAt(kSource, 65535, 3000, true, 1));
    window.TOIPEvent(touchAt(kSource, 32767, 4000, false, 1));
    QVERIFY(target.waitForCount(3, 10000));
    QVERIFY(theFixture->drain());
    const QList<_PointerEvent> records = target.records();
    QCOMPARE(records.size(), 3);
    QList<int> tips;
    for (const _PointerEvent& record : records) {
        QCOMPARE(int(record.hDevice), int(kTarget));
        QCOMPARE(int(record.stylus), 1);
        tips << (record._pe._digitiserEvent.contactStatus & _DigitiserTip);
    }
    QCOMPARE(tips, QList<int>({_DigitiserTip, _DigitiserTip, 0}));
    HXApiUnregisterEventContext(target.context());
}

void TestToipRouting::touchesReachAnotherHost()
{
    FakeServer remote;
    QVERIFY(remote.start(QHostAddress("127.0.0.2"), theFixture->daemon().port()));
    QVERIFY(ConsoleFixture::set(0, "toip.routing", "1:1;127.0.0.2;9\n1:2;localhost;5"));
    MyMainWindow window;
    window.TOIPSettings();
    window.TOIPSettings(); // the host is connected once
    // Touches queued before that connection is up are dropped by the library: wait for it.
    QByteArray reply;
    QTRY_VERIFY_WITH_TIMEOUT(InternalApiGenericWithTarget("127.0.0.2", "mode=echo", reply) == 1, 10000);
    window.TOIPEvent(touchAt(kSource, 100, 200, true, 2));
    const QStringList posted = remote.waitForRequest("posted");
    const QString entry = QStringList{"mode=injecttouch", "id=9", "x=100", "y=200", "st=2", "touching=1", "inject_flags=12"}
                              .join(QChar(0x05));
    QVERIFY2(posted.contains("args:0=" + entry), qPrintable(posted.join(" | ")));
}

QTEST_MAIN(TestToipRouting)
#include "tst_toiprouting.moc"
