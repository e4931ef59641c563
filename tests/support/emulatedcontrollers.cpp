/*
 * Brings up a daemon with one scripted USB device per family and leaves each connected, with its
 * protocol setting stored. start() works in a fixed order: daemon, host, probe client, plugging
 * and emulators, then a wait for each connection. A device's port, its family's index plus one,
 * links the host's id to the daemon's handle.
 */
#include "emulatedcontrollers.h"

#include "hidfixtures.h"
#include "hidreports.h"

#include <QElapsedTimer>
#include <QThread>

namespace {
const int kVendor = 0x0eef;
const int kProduct = 0x7224;
const int kConnectWaitMs = 15000;

hidfixtures::Device Screen()
{
    for (const hidfixtures::Device& device : hidfixtures::RecordedDevices()) {
        if (device.name == QLatin1String("egalax_capacitive_0eef_7224"))
            return device;
    }
    // An empty device stands for a recording that was not found; start() notices it by the empty
    // descriptor.
    return {};
}
}

EmulatedControllers::EmulatedControllers(const QStringList& families, const QByteArray& extraIni)
    : theFamilies(families)
    , theDaemon(extraIni)
{
    // Has to be set before the daemon starts, since the scripted host works through that program's
    // process.
    theDaemon.setProgram(FakeUsbHost::program());
}

EmulatedControllers::~EmulatedControllers()
{
    // The client disconnects while the daemon still runs; the members are destroyed only after
    // this body.
    theProbe.stop();
}

QByteArray EmulatedControllers::descriptor()
{
    return Screen().descriptor;
}

QByteArray EmulatedControllers::touchPacketText(int x, int y, bool tip)
{
    const QByteArray report = hidreports::InputReport(Screen().reports.first(), {hidreports::Touch{0, x, y, tip}});
    QByteArray text;
    // The cast keeps a byte such as 0x82 at 82, where a signed char would give a negative number.
    for (char byte : report)
        text += QByteArray::number(quint8(byte), 16) + ' ';
    return text.trimmed();
}

bool EmulatedControllers::start()
{
    if (!theDaemon.isValid())
        return Fail(theDaemon.error());
    if (descriptor().isEmpty())
        return Fail(QStringLiteral("the recorded eGalax descriptor cannot be read"));
    if (!theDaemon.start())
        return Fail(QStringLiteral("the daemon did not start"));
    // Until this point host() has nothing to refer to, so a test may call it only after start()
    // got this far.
    theHost.reset(new FakeUsbHost(theDaemon.process()));
    if (!theProbe.start(theDaemon.port()))
        return Fail(QStringLiteral("the probe client did not connect"));
    for (int i = 0; i < theFamilies.size(); ++i) {
        const int id = theHost->plug(kVendor, kProduct, i + 1, descriptor());
        if (id == 0 || !theHost->emulate(id, theFamilies.at(i)))
            return Fail(QStringLiteral("no emulated %1 device").arg(theFamilies.at(i)));
        theHostIds << id;
    }
    // Sent once, when every device is plugged and has its emulator, and before the first wait for
    // a connection.
    theProbe.call(QStringLiteral("device_change"));
    for (int i = 0; i < theFamilies.size(); ++i) {
        const int handle = ConnectedHandle(i + 1);
        if (handle == 0)
            return Fail(QStringLiteral("the %1 device did not connect").arg(theFamilies.at(i)));
        const ProbeClient::Reply set = theProbe.call(
            QStringLiteral("setsetting"), {QStringLiteral("name=eeprom.protocol"), QStringLiteral("id=%1").arg(handle),
                                           QStringLiteral("is_int=n"), QStringLiteral("is_device=y"),
                                           QStringLiteral("value=") + theFamilies.at(i)});
        if (!set.ok)
            return Fail(set.error);
        // Appended in family order, as the host ids are, so one index serves handle() and hostId()
        // alike.
        theHandles << handle;
    }
    theHost->clear();
    return true;
}

bool EmulatedControllers::Fail(const QString& message)
{
    theError = message;
    return false;
}

// The handle of the device on the port once the daemon reports it connected; 0 on time-out.
int EmulatedControllers::ConnectedHandle(int port)
{
    // Four hexadecimal digits: port 1 gives "-port:0001." and port 16 gives "-port:0010.".
    const QString location = QStringLiteral("-port:%1.").arg(port, 4, 16, QLatin1Char('0'));
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < kConnectWaitMs) {
        // Walks the daemon's devices from index 0 until a reply fails or has no handle. The time
        // limit is checked between walks, not within one.
        for (int index = 0;; ++index) {
            const ProbeClient::Reply device =
                theProbe.call(QStringLiteral("getrelativedevice"), {QStringLiteral("index=%1").arg(index)});
            const QString handle = device.scalar(QStringLiteral("handle"));
            if (!device.ok || handle.isEmpty())
                break;
            const QString id = QStringLiteral("id=") + handle;
            const QString key = theProbe.call(QStringLiteral("getsetting"), {QStringLiteral("name=connection_key"),
                                                                            QStringLiteral("is_device=y"), id})
                                    .vector(QStringLiteral("value"))
                                    .value(0);
            // A matching key is not enough: a device that is listed but not yet connected is asked
            // about again in the next walk.
            if (key.endsWith(location)
                && theProbe.call(QStringLiteral("isdeviceconnected"), {id}).scalar(QStringLiteral("connected"))
                       == QLatin1String("y"))
                return handle.toInt();
        }
        QThread::msleep(50);
    }
    return 0;
}
