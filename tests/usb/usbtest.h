#pragma once

// The frame of the USB transport tests: the daemon's database in the test's root, the scripted
// USB host in place of libusb, a transport on it with the waits shortened (its output the
// daemon's registry, unless a test brings its own), and the test devices.

#include "../input/inputtest.h"
#include "fakeusbbackend.h"
#include "hidreports.h"

#include "vorn/usb/claimdevice.h"
#include "vorn/connection.h"
#include "vorn/datasourceoutput.h"
#include "vorn/usb/vorn_libusb.h"

#include <QtTest>

#include <memory>
#include <utility>

namespace usbtest {

// Waits that tests need not sit through.
inline void ShortIntervals()
{
    VORN_libusb::SetEventTimeoutMs(10);
    VORN_libusb::SetReaderStartPauseMs(0);
    ClaimDevice::theRetryMs = 1;
}

inline void SetGlobal(const QString& name, const QString& value)
{
    execute(QStringLiteral("delete from vorn_setting where id_vorn_controller = 0 and name = ") + EVKSql::Quote(name));
    execute(QStringLiteral("insert into vorn_setting (name, value, id_vorn_controller) values (%1, %2, 0)")
                .arg(EVKSql::Quote(name), EVKSql::Quote(value)));
}

// The settings of a HID touch screen type whose layout comes from its report descriptor.
inline QStringList ScreenType(const QString& matching, const QStringList& more = {})
{
    return QStringList{"controller_matching=" + matching, "port_type=usb", "bindmode=5", "usb_interfaces=0",
                       "hid.is_hid=1", "hid.is_auto=1", "hid.manual_report_id=0", "hid.parallel_epilog=1"}
           + more;
}

// The ten-contact parallel screen of the fixtures, one HID interface with interrupt IN 0x81.
inline FakeUsbBackend::Device Screen(int vendor, int product, int bus = 1, const QList<int>& ports = {1})
{
    FakeUsbBackend::Device device;
    device.vendorId = vendor;
    device.productId = product;
    device.bus = bus;
    device.ports = ports;
    device.interfaces[0].reportDescriptor = hidfixtures::ParallelTen().descriptor;
    return device;
}

// One input report of that screen with one touching contact.
inline QByteArray Touch(int x, int y, quint32 contact = 1)
{
    return hidreports::InputReport(hidfixtures::ParallelTen().reports.first(), {{contact, x, y}});
}

// "x,y" of every contact report that reaches one connection.
class Receiver : public QObject
{
public:
    explicit Receiver(Connection* connection)
    {
        connect(connection, &Connection::sigTouchReport, this,
                [this](const DataEvent& event) { reports << QStringLiteral("%1,%2").arg(event.rawX).arg(event.rawY); });
    }
    QStringList reports;
};

// The scripted host and a transport on it.
struct Rig
{
    Rig()
        : usb(new FakeUsbBackend)
    {
        UsbBackend::setInstance(usb.get());
    }
    ~Rig()
    {
        transport.reset();
        Connection::DeleteAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        UsbBackend::setInstance(nullptr);
    }

    // Makes the transport and waits for its first pass.
    bool start(std::unique_ptr<TransportOutput> output = std::make_unique<DataSourceOutput>())
    {
        transport = std::make_unique<VORN_libusb>(std::move(output));
        return QTest::qWaitFor([this] { return usb->listsFreed() >= 1; }, 5000);
    }
    // One more pass, to its end.
    bool pass()
    {
        const int before = usb->listsFreed();
        VORN_libusb::TriggerEnumeration(0);
        return QTest::qWaitFor([&] { return usb->listsFreed() > before; }, 5000);
    }
    // The connection registered under the bind key, waiting for it.
    Connection* connection(const QString& bindKey)
    {
        if (!QTest::qWaitFor([&] { return Connection::Registered(bindKey) != nullptr; }, 5000))
            return nullptr;
        return Connection::Registered(bindKey);
    }

    std::unique_ptr<FakeUsbBackend> usb;
    std::unique_ptr<VORN_libusb> transport;
};

inline QStringList Texts(const QList<FakeUsbBackend::Setup>& setups)
{
    QStringList texts;
    for (const FakeUsbBackend::Setup& setup : setups)
        texts << setup.text();
    return texts;
}

} // namespace usbtest
