// The USB transport on the scripted host with an output of the test's own in place of the
// daemon's registry: what it reports of a device from its arrival to its loss, the contacts of
// its packets, and the descriptors it leaves in the output's store. No connection is made.

#include "usbtest.h"

#include "vorn/connection.h"
#include "vorn/dataevent.h"
#include "vorn/usb/hiddescriptorstore.h"
#include "vorn/usb/transportoutput.h"

#include <QMutex>
#include <QMutexLocker>
#include <QtTest>

using usbtest::Rig;
using usbtest::Screen;
using usbtest::Touch;

namespace {
const int kVendor = 0x1a2b;
// The key expected of a screen with vendor 0x1a2b and product 0x11 on bus 3, ports 2 then 1: the
// ids in hexadecimal, bus and ports padded to four digits. kLocation is the bus and port part
// alone, so these strings must change together with the Screen(...) arguments in the tests.
const QString kKey = QStringLiteral("1a2b:11..bus:0003-port:0002-0001.");
const QString kLocation = QStringLiteral("bus:0003-port:0002-0001");
const QString kHandle = QStringLiteral("42");

// Records what reaches it, one line an event, from whichever thread it comes.
class RecordingOutput : public TransportOutput
{
public:
    QString DeviceArrived(const Arrival& device) override
    {
        // Adds its line directly instead of through Record, which would lock the same
        // non-recursive mutex again and deadlock.
        QMutexLocker lock(&theMutex);
        arrivals << device;
        theLines << QStringLiteral("arrived ") + device.bindKey;
        return kHandle;
    }
    void DeviceReady(const QString& bindKey, int maxZ) override
    {
        Record(QStringLiteral("ready %1 %2").arg(bindKey).arg(maxZ));
    }
    void DeviceLost(const QString& bindKey) override { Record(QStringLiteral("lost ") + bindKey); }
    void DeviceStatus(const QString& text, int level) override { Record(QStringLiteral("status %1 %2").arg(level).arg(text)); }
    HidDescriptorStore& Descriptors() override { return store; }
    QByteArray VirtualDescriptor() override { return virtualDescriptor; }

    void TouchReport(DataEvent& event) override
    {
        Record(QStringLiteral("contact %1 %2,%3").arg(event.bindKey).arg(event.rawX).arg(event.rawY));
    }
    void PostRawRecord(const _PointerEvent&) override {}
    // Only the key under test has a handle; any other key gets an empty string.
    QString DeviceHandle(const QString& bindKey) override { return bindKey == kKey ? kHandle : QString(); }

    QStringList Lines() const
    {
        // The copy is taken under the lock, so a test can poll it while other threads still
        // append.
        QMutexLocker lock(&theMutex);
        return theLines;
    }

    HidDescriptorStore store;
    QByteArray virtualDescriptor;
    QList<Arrival> arrivals; // primary thread

private:
    void Record(const QString& line)
    {
        QMutexLocker lock(&theMutex);
        theLines << line;
    }

    mutable QMutex theMutex;
    QStringList theLines;
};

// Works out the maxZ that DeviceReady should report: the largest over all reports of the
// descriptor, or 0 when it has none.
int LargestPressure(const QByteArray& descriptor)
{
    int maxZ = 0;
    for (const HIDParser2::hidmetrics& report : HIDParser2(0, descriptor).metrics)
        maxZ = std::max(maxZ, int(report.maxZ));
    return maxZ;
}
}

class TestTransportOutput : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void fromArrivalToLoss();
    void virtualDescriptorStandsIn();

private:
    QString theController;
};

void TestTransportOutput::initTestCase()
{
    inputtest::initDatabase();
    usbtest::ShortIntervals();
    usbtest::SetGlobal(QStringLiteral("usb.enum_time_secs"), QStringLiteral("3600"));
    usbtest::SetGlobal(QStringLiteral("disable_initial_claim_device"), QStringLiteral("1"));
    theController = inputtest::newControllerId();
    // Both tests plug product 0x11, inside the 10-12 of this screen type, which is how the arrival
    // comes to carry theController's id.
    inputtest::setControllerSettings(theController, usbtest::ScreenType(QStringLiteral("1a2b;10-12")));
}

void TestTransportOutput::fromArrivalToLoss()
{
    Rig rig;
    // The rig takes ownership at start, so this pointer is for looking on only and must not be
    // used once the rig is gone.
    auto* output = new RecordingOutput;
    FakeUsbBackend::Device device = Screen(kVendor, 0x11, 3, {2, 1});
    device.manufacturer = QStringLiteral("Maker");
    const int id = rig.usb->plug(device);
    QVERIFY(rig.start(std::unique_ptr<TransportOutput>(output)));
    const QString ready = QStringLiteral("ready %1 %2").arg(kKey).arg(LargestPressure(hidfixtures::ParallelTen().descriptor));
    // The ready line is the last of the three expected, so once it is there the whole list can be
    // compared, order included.
    QTRY_VERIFY(output->Lines().contains(ready));

    QCOMPARE(output->Lines(), (QStringList{"status 0 VORN device connected", "arrived " + kKey, ready}));
    QCOMPARE(output->arrivals.size(), 1);
    const TransportOutput::Arrival& arrival = output->arrivals.first();
    QCOMPARE(arrival.location, kLocation);
    QVERIFY(arrival.matchFamily);
    QCOMPARE(arrival.controllerId, theController);
    QCOMPARE(arrival.vid, kVendor);
    QCOMPARE(arrival.pid, 0x11);
    QCOMPARE(arrival.manufacturer, QStringLiteral("Maker"));
    QVERIFY(arrival.handle);
    // The interface's own descriptor, read from the device, went into the output's store.
    const HidDescriptorStore::Map store = output->store.GetHidReportDescriptors();
    QCOMPARE(store.size(), size_t(1));
    // A descriptor is stored under the bind key and the interface number, here interface 0, the
    // only one expected.
    QCOMPARE(store.begin()->first, (HidDescriptorStore::Key{kKey, 0}));
    QCOMPARE(store.begin()->second.second, hidfixtures::ParallelTen().descriptor);

    rig.usb->sendPacket(id, 0x81, Touch(100, 200));
    rig.usb->sendPacket(id, 0x81, Touch(110, 210));
    // Waits for the second touch: lines are kept in order of arrival, so the first one is expected
    // to be there already and needs no wait of its own.
    QTRY_VERIFY(output->Lines().contains("contact " + kKey + " 110,210"));
    QVERIFY(output->Lines().contains("contact " + kKey + " 100,200"));

    rig.usb->unplug(id);
    QTRY_VERIFY(output->Lines().contains("lost " + kKey));
    // The status text has to come before the loss, with nothing recorded after them. Earlier
    // contact lines are left out by looking at the last two only.
    QCOMPARE(output->Lines().mid(output->Lines().size() - 2),
             (QStringList{"status 0 VORN device disconnected", "lost " + kKey}));
    QCOMPARE(Connection::RegisteredCount(), size_t(0));
}

void TestTransportOutput::virtualDescriptorStandsIn()
{
    Rig rig;
    auto* output = new RecordingOutput;
    // Set before the start, as VirtualDescriptor reads it without a lock. The device still has the
    // descriptor Screen gave it, so finding SingleTouch in the store shows that the output's
    // descriptor took precedence.
    output->virtualDescriptor = hidfixtures::SingleTouch().descriptor;
    rig.usb->plug(Screen(kVendor, 0x11, 3, {2, 1}));
    QVERIFY(rig.start(std::unique_ptr<TransportOutput>(output)));
    QTRY_COMPARE(output->arrivals.size(), 1);
    const HidDescriptorStore::Map store = output->store.GetHidReportDescriptors();
    QCOMPARE(store.size(), size_t(1));
    QCOMPARE(store.begin()->second.second, hidfixtures::SingleTouch().descriptor);
}

QTEST_MAIN(TestTransportOutput)
#include "tst_transportoutput.moc"
