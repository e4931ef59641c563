#pragma once

// The scripted USB host inside a running vornfakeusb (the daemon with FakeUsbBackend in place of
// libusb, tests/usb/fakeusbdaemon.cpp), driven from a test through the daemon's standard input:
//
//   DaemonProcess daemon;
//   daemon.setProgram(FakeUsbHost::program());
//   daemon.start();
//   FakeUsbHost host(daemon.process());
//   const int id = host.plug(0x0eef, 0x7224, 1, descriptor);
//   host.emulate(id, "ar1xxx-usb");        // a controller emulator answers the device's requests
//   ... requests through the daemon ...
//   host.seen(id), host.memory(id, 0x80, 4)

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

class FakeUsbHost
{
public:
    explicit FakeUsbHost(QProcess& daemon);

    // $VORN_BUILD_DIR/tests/usb/vornfakeusb
    static QString program();

    // Sends one command line; the lines it reported before it was done (without "fakeusb: ").
    QStringList command(const QString& line);

    // A device on the bus and port with one HID interface of the report descriptor, and the
    // manufacturer's string when one is given; its id, 0 on failure. The daemon finds it at its
    // next enumeration (device_change asks for one).
    int plug(int vendorId, int productId, int port, const QByteArray& reportDescriptor,
             const QString& manufacturer = QString());
    // Control requests the device saw, as FakeUsbBackend::Setup::text() writes them.
    QStringList setups(int id);
    // Forgets the recorded requests and the emulators' transcripts.
    void clear();

    // The family's controller emulator answers the device from now on; false for an unknown one.
    bool emulate(int id, const QString& family);
    QByteArray memory(int id, int address, int count);
    bool store(int id, int address, const QByteArray& bytes);
    bool fault(int id, const QString& name, bool on = true);
    // The emulator's transcript since the last clear.
    QStringList seen(int id);

private:
    // What the command reported after "<word> " (empty also when it reported nothing).
    QString ask(const QString& line, const QString& word);
    bool done(const QString& line);

    QProcess& theDaemon;
};
