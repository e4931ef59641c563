// A virtual device's descriptor through the real daemon: the range a mouse-and-touch device is
// calibrated in, and a device deleted and added again on its handle with another descriptor.

#include "daemonfixture.h"
#include "daemonprocess.h"
#include "hidreports.h"
#include "probeclient.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <memory>

using hidfixtures::ContactLayout;
using hidreports::DescriptorDigest;
using hidreports::InputReport;

class TestVirtualDescriptors : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void addedAgainWithAnotherDescriptor();

private:
    bool WriteDescriptor(const QByteArray& descriptor);
    // Adds a device of the virtual type and waits until it is registered; its handle.
    QString AddDevice();
    // Posts the packet and waits for the digitiser record it makes; -1 on time-out.
    int Touch(const QString& handle, const QByteArray& packet);
    QString ControllerSetting(const QString& name);

    std::unique_ptr<DaemonProcess> theDaemon;
    ProbeClient theClient;
};

void TestVirtualDescriptors::initTestCase()
{
    theDaemon.reset(new DaemonProcess("logerrors=y\n"));
    QVERIFY2(theDaemon->isValid(), qPrintable(theDaemon->error()));
    QVERIFY(theDaemon->start());
    QVERIFY(theClient.start(theDaemon->port()));
    QVERIFY(theClient.registerEvents(_EventTypeXY | _EventTypeDigitiserEvent));
    QVERIFY(theClient.call("setsetting", {"name=interactive_touch", "value=0", "id=0", "is_int=y", "is_device=n"}).ok);
}

void TestVirtualDescriptors::cleanupTestCase()
{
    theClient.stop();
    if (theDaemon)
        QVERIFY(theDaemon->stop());
}

bool TestVirtualDescriptors::WriteDescriptor(const QByteArray& descriptor)
{
    const QString path = theDaemon->root() + QStringLiteral("/Library/Application Support/VORN/virtual.hid");
    return QDir().mkpath(QFileInfo(path).path()) && writeText(path, hidreports::DescriptorText(descriptor));
}

QString TestVirtualDescriptors::AddDevice()
{
    const ProbeClient::Reply added = theClient.call("adddevice", {"controller=2", "name=Panel"});
    const QString handle = added.scalar("newhandle");
    if (!added.ok || handle.isEmpty())
        return QString();
    const QStringList key{"virtual." + handle};
    for (int i = 0; i < 200; ++i) {
        if (theClient.call("getsetting", {"name=connection_key", "is_device=y", "id=" + handle}).vector("value") == key
            && theClient.call("isdeviceconnected", {"id=" + handle}).scalar("connected") == QLatin1String("y"))
            return handle;
        QTest::qWait(25);
    }
    return QString();
}

int TestVirtualDescriptors::Touch(const QString& handle, const QByteArray& packet)
{
    const int from = theClient.records().size();
    if (!theClient.call("postpacketbytes", {"id=" + handle, hidreports::PacketItem(packet)}).ok)
        return -1;
    return theClient.waitForRecord([](const _PointerEvent& e) { return e.type == _EventTypeDigitiserEvent; }, 15000,
                                   from);
}

QString TestVirtualDescriptors::ControllerSetting(const QString& name)
{
    return theClient.call("getsetting", {"name=" + name, "is_device=n", "id=2"}).vector("value").value(0);
}

// The device of the first descriptor leaves its digest and its layout; the device added on its
// handle after it decodes by its own descriptor from its first packet on, and that descriptor's
// touch report (not the mouse before it) gives the range its touches are calibrated in.
void TestVirtualDescriptors::addedAgainWithAnotherDescriptor()
{
    const hidfixtures::Device first = hidfixtures::SingleTouch();
    QVERIFY(WriteDescriptor(first.descriptor));
    const QString handle = AddDevice();
    QVERIFY(!handle.isEmpty());
    // Calibrations of the type's devices go with a changed descriptor, so the type's new default
    // range serves them.
    QVERIFY(theClient.call("setsetting", {"name=hid.detect_hidrd_change", "value=1", "id=" + handle, "is_int=y",
                                          "is_device=n"})
                .ok);
    const int inRange = 1; // the bit after the tip switch
    // The second report comes after the reload that the device's first report causes.
    for (int x : {100, 110})
        QVERIFY(Touch(handle, InputReport(first.reports.first(), {{0, x, 200}}, -1, inRange)) >= 0);
    QCOMPARE(ControllerSetting("hid.report_descriptor.crc.0"), DescriptorDigest(first.descriptor));

    // No settings change from here on: the new descriptor alone must rebuild the decoding.
    QVERIFY(theClient.call("deldevice", {"device=" + handle}).ok);
    const hidfixtures::Device second = hidfixtures::MouseAndTouch();
    QVERIFY(WriteDescriptor(second.descriptor));
    QCOMPARE(AddDevice(), handle);

    const ContactLayout touch = second.reports.last();
    const int at = Touch(handle, InputReport(touch, {{1, 1000, 500}}));
    QVERIFY(at >= 0);
    QCOMPARE(ControllerSetting("hid.report_descriptor.crc.0"), DescriptorDigest(second.descriptor));
    QCOMPARE(ControllerSetting("calx1"), QStringLiteral("2000"));
    QCOMPARE(ControllerSetting("caly1"), QStringLiteral("1000"));
    // The centre of the touch range is the centre of the calibrated range.
    const auto& digitiser = theClient.records().at(at)._pe._digitiserEvent;
    QVERIFY2(qAbs(digitiser.x - 32767) < 700 && qAbs(digitiser.y - 32767) < 700,
             qPrintable(QStringLiteral("%1,%2").arg(digitiser.x).arg(digitiser.y)));
}

QTEST_GUILESS_MAIN(TestVirtualDescriptors)
#include "tst_virtualdescriptors.moc"
