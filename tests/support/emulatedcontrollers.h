#pragma once

// The daemon with the scripted USB host (vornfakeusb) and emulated EEPROM controllers: one USB
// device per family named (the recorded eGalax screen's identity and descriptor, each on a port
// of its own), enumerated and connected, its device setting "eeprom.protocol" set to the
// family, its controller emulator answering (controlleremulator.h). For the tests of the client
// library, the utility and the calibration tool:
//
//   EmulatedControllers rig({"tsharc-usb", "trs"});
//   QVERIFY2(rig.start(), qPrintable(rig.error()));
//   ... LibraryTarget::useInThisProcess(rig.daemon()) before HXApiOpen, or a child's environment
//   rig.handle(1)                       // the trs device's handle
//   rig.host().memory(rig.hostId(1), 0x200, 4), rig.host().seen(rig.hostId(1))

#include "daemonprocess.h"
#include "fakeusbhost.h"
#include "probeclient.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class EmulatedControllers
{
public:
    // extraIni goes to the daemon's [vorn] section.
    explicit EmulatedControllers(const QStringList& families, const QByteArray& extraIni = QByteArray());
    ~EmulatedControllers();

    // Starts the daemon and waits until every device is connected; false with error() on failure.
    bool start();
    QString error() const { return theError; }

    DaemonProcess& daemon() { return theDaemon; }
    FakeUsbHost& host() { return *theHost; }
    // A client of the daemon's own, for requests of the test (the library's are the test's).
    ProbeClient& probe() { return theProbe; }

    // The daemon's handle of the device of the index-th family, and its id in the scripted host.
    int handle(int index) const { return theHandles.value(index); }
    int hostId(int index) const { return theHostIds.value(index); }
    // The report descriptor the devices carry, and a report of one contact of it as packet text
    // ("01 02 ..."), for HXApiPostPacketBytes.
    static QByteArray descriptor();
    static QByteArray touchPacketText(int x, int y, bool tip);

private:
    bool Fail(const QString& message);
    int ConnectedHandle(int port);

    const QStringList theFamilies;
    DaemonProcess theDaemon;
    std::unique_ptr<FakeUsbHost> theHost;
    ProbeClient theProbe;
    QList<int> theHandles;
    QList<int> theHostIds;
    QString theError;
};
