// Device operations and touch input through the library against the real daemon, with virtual
// devices: the device verbs and their errors, the records of injected touches and of posted
// packets reaching the callbacks of their own device only, 10,000 injections in a tight loop,
// and a close that sends what the post thread still holds.

#include "apitest.h"
#include "hidreports.h"
#include "probeclient.h"
#include "virtualdaemon.h"

#include <QElapsedTimer>
#include <QtTest>

#include <memory>

using namespace apitest;

namespace {
// Virtual devices of the catalogue's controller 2, made before the daemon starts.
const unsigned char kFirst = 7;
const unsigned char kSecond = 8;

// One report of the virtual devices' descriptor (a single-touch screen) as packet text, the
// contact in range (bit 1, beside the tip switch).
QByteArray packetText(int x, int y, bool tip)
{
    const hidfixtures::ContactLayout layout = hidfixtures::SingleTouch().reports.first();
    const QByteArray report = hidreports::InputReport(layout, {hidreports::Touch{0, x, y, tip}}, -1, 1);
    QByteArray text;
    for (char byte : report)
        text += QByteArray::number(quint8(byte), 16) + ' ';
    return text.trimmed();
}
}

class TestLibDevices : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void deviceVerbs();
    void deviceList();
    void calibrationRequest();
    void recordsReachTheirOwnDevice();
    void tenThousandInjections();
    void closeSendsWhatIsQueued();

private:
    std::unique_ptr<DaemonProcess> theDaemon;
    ProbeClient theProbe;
    RecordSink theSentinels; // second device's digitiser records
};

void TestLibDevices::initTestCase()
{
    QString error;
    theDaemon = startVirtualDaemon({"insert into vorn_connection (id, id_vorn_controller, connection_key) "
                                    "values (7, 2, 'virtual.a'), (8, 2, 'virtual.b')"},
                                   hidfixtures::SingleTouch().descriptor, &error);
    QVERIFY2(theDaemon, qPrintable(error));
    QVERIFY(theProbe.start(theDaemon->port()));
    HXApiOpen();
    QVERIFY(waitUntilConnected());
    QCOMPARE(HXApiRegisterEvent(kSecond, theSentinels.context(), _EventTypeDigitiserEvent, &RecordSink::callback), 1);
}

void TestLibDevices::cleanupTestCase()
{
    HXApiClose();
    theProbe.stop();
    if (theDaemon)
        QVERIFY(theDaemon->stop());
}

void TestLibDevices::deviceVerbs()
{
    unsigned short connected = 7;
    QCOMPARE(HXApiIsDeviceConnected(kFirst, &connected), 1);
    QCOMPARE(connected, 1); // a virtual device always is
    QCOMPARE(HXApiIsDeviceConnected(200, &connected), 1);
    QCOMPARE(connected, 0);
    int maxZ = -1;
    QCOMPARE(HXApiGetMaxZ(kFirst, &maxZ), 1);
    QCOMPARE(maxZ, 0);

    unsigned char added = 0;
    QCOMPARE(HXApiAddDevice(2, "api added", &added), 1);
    QVERIFY(added > kSecond);
    char name[32];
    QCOMPARE(HXApiGetSetting(added, "device_name", name, sizeof name), 1);
    QCOMPARE(QByteArray(name), QByteArray("api added"));
    // No place for the handle: the device is still made.
    QCOMPARE(HXApiAddDevice(2, nullptr, nullptr), 1);
    QCOMPARE(HXApiAddDevice(99, "none", &added), 0);
    QCOMPARE(lastError(), QString("Controller 99 does not exist"));

    QCOMPARE(HXApiGetMaxZ(200, &maxZ), 0);
    QCOMPARE(lastError(), QString("Device not found"));
    QCOMPARE(maxZ, 0);
    QCOMPARE(HXApiDeleteDevice(added), 1);
    QCOMPARE(HXApiDeleteDevice(added), 0);
    QCOMPARE(lastError(), QString("Invalid handle"));
    QCOMPARE(HXApiPostPacketBytes(200, "01 02"), 0);
    QCOMPARE(lastError(), QString("Device not found"));
}

void TestLibDevices::deviceList()
{
    // Every device the daemon knows, ascending, then 0 with "Invalid index".
    QList<int> handles;
    for (int index = 0; index < 300; ++index) {
        const unsigned char handle = HXApiGetRelativeDevice(index);
        if (handle == 0)
            break;
        handles << handle;
        QCOMPARE(HXApiGetRelativeDeviceFromHandle(handle), index);
    }
    QCOMPARE(lastError(), QString("Invalid index"));
    QVERIFY(handles.size() >= 2);
    QCOMPARE(handles.mid(0, 2), QList<int>({kFirst, kSecond}));
    QVERIFY(std::is_sorted(handles.begin(), handles.end()));
    QCOMPARE(HXApiGetRelativeDeviceFromHandle(250), -1);
    QCOMPARE(lastError(), QString("Invalid handle"));
}

void TestLibDevices::calibrationRequest()
{
    RecordSink configuration;
    QCOMPARE(HXApiRegisterEvent(0, configuration.context(), _EventTypeConfiguration, &RecordSink::callback), 1);
    QCOMPARE(HXApiCalibrate(kFirst, 3, "Configure"), 1);
    const int at = configuration.waitFor(apitest::configuration(_ConfigCalibrate));
    QVERIFY(at >= 0);
    const _PointerEvent request = configuration.records().at(at);
    QCOMPARE(request._pe._configEvent.calDevice, int(kFirst));
    QCOMPARE(request._pe._configEvent.calToolbar, 3);
    QCOMPARE(request._pe._configEvent.calMode, int('o'));
    QCOMPARE(HXApiUnregisterEventContext(configuration.context()), 1);
}

void TestLibDevices::recordsReachTheirOwnDevice()
{
    RecordSink first;
    QCOMPARE(HXApiRegisterEvent(kFirst, first.context(), _EventTypeDigitiserEvent | _EventTypeRaw, &RecordSink::callback), 1);

    // Injected: down and up.
    QCOMPARE(HXApiInjectTouch(kFirst, 1000, 2000, 0, 1), 1);
    QCOMPARE(HXApiInjectTouch(kFirst, 1000, 2000, 0, 0), 1);
    QVERIFY(first.waitForCount(2));
    // Posted: the two packets themselves, then their decoded down and up.
    QCOMPARE(HXApiPostPacketBytes(kFirst, packetText(3000, 4000, true).constData()), 1);
    QCOMPARE(HXApiPostPacketBytes(kFirst, packetText(3000, 4000, false).constData()), 1);
    QVERIFY(first.waitForCount(6));
    // The other device's touch, after all of them.
    const int sentinels = theSentinels.count();
    QCOMPARE(HXApiInjectTouch(kSecond, 500, 500, 0, 1), 1);
    QCOMPARE(HXApiInjectTouch(kSecond, 500, 500, 0, 0), 1);
    QVERIFY(theSentinels.waitForCount(sentinels + 2));

    QList<int> touching;
    int raw = 0;
    for (const _PointerEvent& event : first.records()) {
        QCOMPARE(int(event.hDevice), int(kFirst));
        if (event.type == _EventTypeRaw)
            ++raw;
        else
            touching << (event._pe._digitiserEvent.contactStatus & 1);
    }
    QCOMPARE(raw, 2);
    QCOMPARE(touching, QList<int>({1, 0, 1, 0}));
    for (const _PointerEvent& event : theSentinels.records())
        QCOMPARE(int(event.hDevice), int(kSecond));
    QCOMPARE(HXApiUnregisterEventContext(first.context()), 1);
}

void TestLibDevices::tenThousandInjections()
{
    const int kTouches = 10000;
    RecordSink positions;
    RecordSink digitiser;
    QCOMPARE(HXApiRegisterEvent(kFirst, positions.context(), _EventTypeXY, &RecordSink::callback), 1);
    QCOMPARE(HXApiRegisterEvent(kFirst, digitiser.context(), _EventTypeDigitiserEvent, &RecordSink::callback), 1);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kTouches; ++i)
        QCOMPARE(HXApiInjectTouch(kFirst, unsigned(1000 + i), 2000, 0, i + 1 < kTouches ? 1 : 0), 1);
    // A call that waited for the daemon would take a round trip each.
    QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));

    QVERIFY(positions.waitForCount(kTouches, 20000));
    QVERIFY(digitiser.waitForCount(kTouches, 20000));
    const QList<_PointerEvent> records = positions.records();
    for (int i = 0; i < kTouches; ++i)
        QCOMPARE(records.at(i)._pe._xyEvent.rx, 1000 + i);
    QCOMPARE(HXApiUnregisterEventContext(positions.context()), 1);
    QCOMPARE(HXApiUnregisterEventContext(digitiser.context()), 1);
}

// Entries still queued at HXApiClose reach the daemon before the post thread ends: another
// client sees the records of every one.
void TestLibDevices::closeSendsWhatIsQueued()
{
    const int kTouches = 2000;
    const int from = theProbe.records().size();
    QVERIFY(theProbe.registerEvents(_EventTypeXY, "probe", "close"));
    for (int i = 0; i < kTouches; ++i)
        HXApiInjectTouch(kSecond, unsigned(100 + i), 200, 0, i + 1 < kTouches ? 1 : 0);
    QElapsedTimer timer;
    timer.start();
    HXApiClose();
    QVERIFY(timer.elapsed() < 5000);
    QVERIFY(theProbe.waitForRecord([&](const _PointerEvent& e) { return e._pe._xyEvent.rx == 100 + kTouches - 1; }, 10000,
                                   from) >= 0);
    QList<int> xs;
    const QList<_PointerEvent> records = theProbe.records();
    for (int i = from; i < records.size(); ++i) {
        if (records.at(i).type == _EventTypeXY && records.at(i).hDevice == kSecond)
            xs << records.at(i)._pe._xyEvent.rx;
    }
    QCOMPARE(xs.size(), kTouches);
    QCOMPARE(xs.first(), 100);
    QCOMPARE(xs.last(), 100 + kTouches - 1);
    HXApiOpen();
    QVERIFY(waitUntilConnected());
}

QTEST_GUILESS_MAIN(TestLibDevices)
#include "tst_libdevices.moc"
