// The device selectors of the utility against the real daemon: handles (their low 8 bits, digits
// before other characters), connection keys inside a word, USB locations, segments, the first
// connected device, no device, and selectors in a chain. Every device carries a setting "tag"
// naming it, so "get tag" shows which one was selected.

#include "utilstest.h"

using namespace utilstest;

namespace {
// Device 1 is a USB screen that is not plugged in; 2 and 3 are virtual, so always connected.
const unsigned char kAbsent = 1;
// Connected and lower than 3, so it is the device that "connected" must choose.
const unsigned char kTwo = 2;
const unsigned char kThree = 3;
}

// Qt Test calls initTestCase() once, then selectors() once for each row of selectors_data(). The
// rows only read settings, so they share one daemon and one set of stored values and do not depend
// on their order.
class TestUtilsSelectors : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void selectors_data();
    void selectors();

private:
    std::unique_ptr<DaemonProcess> theDaemon;
};

void TestUtilsSelectors::initTestCase()
{
    // The ids inserted here are the handles that the rows select. Handle 9 must stay without a
    // device, because two rows rely on it not being found.
    theDaemon = StartDaemon([](DaemonProcess& daemon) {
        sqlOnFile(daemon.databaseFile(), {"insert into vorn_connection (id, id_vorn_controller, connection_key) values "
                                          "(1, 1, 'usb.absent'), (2, 2, 'virtual.two'), (3, 2, 'virtual.three')"});
    });
    QVERIFY(theDaemon);
    // Handle 0 is no device. Its value is what "nodevice" must read, and it differs from every
    // device's own value so that a wrong choice shows.
    QCOMPARE(HXApiSetSetting(0, "tag", "global", 0), 1);
    for (const unsigned char handle : {kAbsent, kTwo, kThree})
        QCOMPARE(HXApiSetSetting(handle, "tag", QByteArray("dev" + QByteArray::number(handle)).constData(), 1), 1);
    // Ports 1 and 3, in this order, are what "x#USB(1)#USB(3)" has to match. The bus number does
    // not occur in the selector.
    QCOMPARE(HXApiSetSetting(kThree, "location", "bus:0014-port:0001-0003", 1), 1);
    QCOMPARE(HXApiSetSetting(kThree, "logical desktop segment", "Left", 1), 1);
}

void TestUtilsSelectors::cleanupTestCase()
{
    HXApiClose();
    // Qt Test calls this even after initTestCase() has failed, when there may be no daemon to
    // stop.
    if (theDaemon)
        QVERIFY(theDaemon->stop());
}

void TestUtilsSelectors::selectors_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<int>("status");
    // The value "usage" stands for the usage text, of which selectors() compares only the
    // beginning.
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");

    const QStringList get{"get", "tag"};
    const QByteArray two = "tag: dev2\n";
    const QByteArray three = "tag: dev3\n";
    // Device 1 is chosen although it is not connected. The row "first connected device" passes
    // over it and gets 2.
    QTest::newRow("the first device without a selector") << get << 1 << QByteArray("tag: dev1\n") << QByteArray();
    QTest::newRow("handle") << QStringList{"device", "3"} + get << 1 << three << QByteArray();
    // 259 is 0x103, and its low 8 bits are 3.
    QTest::newRow("handle's low 8 bits") << QStringList{"device", "259"} + get << 1 << three << QByteArray();
    QTest::newRow("digits before other characters") << QStringList{"device", "2abc"} + get << 1 << two << QByteArray();
    QTest::newRow("handle of no device") << QStringList{"device", "9"} + get << 255 << QByteArray() << QByteArray("Device not found\n");
    QTest::newRow("device alone") << QStringList{"device"} << 255 << QByteArray("usage") << QByteArray();
    // Device 3 exists, so it is the missing command that leads to the usage text.
    QTest::newRow("nothing after the selector") << QStringList{"device", "3"} << 255 << QByteArray("usage") << QByteArray();
    QTest::newRow("connection key") << QStringList{"device", "virtual.three"} + get << 1 << three << QByteArray();
    // The word as a whole is not a key; it holds one with text on both sides.
    QTest::newRow("key inside a word") << QStringList{"device", "at:virtual.two:1"} + get << 1 << two << QByteArray();
    QTest::newRow("no such key") << QStringList{"device", "virtual.four"} + get << 255 << QByteArray() << QByteArray("Device not found\n");
    QTest::newRow("USB location") << QStringList{"device", "x#USB(1)#USB(3)"} + get << 1 << three << QByteArray();
    QTest::newRow("USB location, ports swapped") << QStringList{"device", "x#USB(3)#USB(1)"} + get << 255 << QByteArray()
                                                 << QByteArray("Device not found\n");
    // Port 1 alone is just the beginning of device 3's path, and a partial path must not match.
    QTest::newRow("USB location, too few ports") << QStringList{"device", "x#USB(1)"} + get << 255 << QByteArray()
                                                 << QByteArray("Device not found\n");
    QTest::newRow("USB location in lower case") << QStringList{"device", "x#usb(1)#usb(3)"} + get << 255 << QByteArray()
                                                << QByteArray("Device not found\n");
    QTest::newRow("segment") << QStringList{"segment", "Left"} + get << 1 << three << QByteArray();
    QTest::newRow("segment compared exactly") << QStringList{"segment", "left"} + get << 255 << QByteArray()
                                              << QByteArray("Segment not found\n");
    QTest::newRow("segment alone") << QStringList{"segment"} << 255 << QByteArray("usage") << QByteArray();
    QTest::newRow("first connected device") << QStringList{"connected"} + get << 1 << two << QByteArray();
    QTest::newRow("connected alone") << QStringList{"connected"} << 255 << QByteArray("usage") << QByteArray();
    QTest::newRow("no device") << QStringList{"nodevice"} + get << 1 << QByteArray("tag: global\n") << QByteArray();
    // The last selector wins: device 2 is selected first, then given up for the global value.
    QTest::newRow("chained selectors") << QStringList{"device", "2", "nodevice"} + get << 1 << QByteArray("tag: global\n")
                                       << QByteArray();
    QTest::newRow("chained device selectors") << QStringList{"device", "2", "segment", "Left"} + get << 1 << three << QByteArray();
    // "nodevice" would have led to "tag: global" and status 1, so the empty output shows that it
    // did not take effect.
    QTest::newRow("a failed selector ends the chain") << QStringList{"device", "9", "nodevice"} + get << 255 << QByteArray()
                                                      << QByteArray("Device not found\n");
}

void TestUtilsSelectors::selectors()
{
    QFETCH(QStringList, words);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    const Run result = run(*theDaemon, words);
    if (out == "usage")
        QVERIFY2(result.out.startsWith("\nSYNTAX: vornutils"), result.out.constData());
    else
        QCOMPARE(result.out, out);
    QCOMPARE(result.err, err);
    // A successful "get" ends with 1, a failed selector or the usage text with 255.
    QCOMPARE(result.status, status);
}

QTEST_MAIN(TestUtilsSelectors)
#include "tst_utilsselectors.moc"
