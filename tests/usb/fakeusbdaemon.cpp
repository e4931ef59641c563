// Linked with the daemon's own main into vornfakeusb: the daemon with the scripted USB host in
// place of libusb, which the test drives through the daemon's standard input, one command a
// line; every command is answered on standard output with a line "fakeusb: done <word>",
// after what it reports. Pseudo-terminal slaves count as serial lines in it: the tests' pty
// pairs stand in for them.
//
//   plug <vid> <pid> <bus> <ports,...> <report descriptor hex> [<manufacturer>]
//                                                                -> "fakeusb: plugged <id>"
//   unplug <id> | replug <id>
//   packet <id> <endpoint> <hex>
//   answer <id> <bmRequestType> <bRequest> <wValue> <hex>        (numbers hexadecimal)
//   setups <id>                                                  -> "fakeusb: setups <s>|<s>|..."
//   clear                                                        (also the emulators' transcripts)
// and for the controller emulators (tests/support/controlleremulator.h):
//   emulate <id> <family>                                        -> "fakeusb: emulating <family>"
//   memory <id> <address> <count>                                -> "fakeusb: memory <hex>"
//   store <id> <address> <hex>
//   fault <id> <name> on|off
//   seen <id>                                                    -> "fakeusb: seen <t>|<t>|..."
// A command that cannot be done reports "fakeusb: error <reason>" before its "done".

#include "controlleremulator.h"
#include "fakeusbbackend.h"

#include "vorn/seriallines.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <thread>

namespace {
FakeUsbBackend& Host()
{
    static FakeUsbBackend host;
    return host;
}

class PtyLines : public SerialLines
{
public:
    bool IsSerialLine(const QString& path, dev_t device) const override
    {
        return path.startsWith(QLatin1String("/dev/pts/")) || SerialLines::IsSerialLine(path, device);
    }
};

void Say(const QString& line)
{
    std::printf("fakeusb: %s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

int Hex(const QString& text)
{
    return text.toInt(nullptr, 16);
}

// The emulators by device id; only the command thread touches the map.
std::map<int, std::shared_ptr<ControllerEmulator>> theEmulators;

void Emulate(int id, const QString& family)
{
    std::shared_ptr<ControllerEmulator> emulator = ControllerEmulator::create(family);
    if (!emulator) {
        Say(QStringLiteral("error no emulator for ") + family);
        return;
    }
    theEmulators[id] = emulator;
    Host().respond(id, emulator);
    Say(QStringLiteral("emulating ") + family);
}

// The rest of the emulator commands; false when the device has no emulator.
bool EmulatorCommand(const QString& verb, const QStringList& words)
{
    const auto found = theEmulators.find(words.value(1).toInt());
    if (found == theEmulators.end())
        return false;
    ControllerEmulator& emulator = *found->second;
    if (verb == QLatin1String("memory")) {
        Say(QStringLiteral("memory ") + QString::fromLatin1(emulator.memory(Hex(words.value(2)), Hex(words.value(3))).toHex()));
    } else if (verb == QLatin1String("store")) {
        emulator.store(Hex(words.value(2)), QByteArray::fromHex(words.value(3).toLatin1()));
    } else if (verb == QLatin1String("fault")) {
        if (!emulator.setFault(words.value(2), words.value(3) == QLatin1String("on")))
            Say(QStringLiteral("error unknown fault ") + words.value(2));
    } else if (verb == QLatin1String("seen")) {
        Say(QStringLiteral("seen ") + emulator.transcript().join(QLatin1Char('|')));
    }
    return true;
}

void Plug(const QStringList& words)
{
    FakeUsbBackend::Device device;
    device.vendorId = Hex(words.value(1));
    device.productId = Hex(words.value(2));
    device.bus = words.value(3).toInt();
    device.ports.clear();
    for (const QString& port : words.value(4).split(QLatin1Char(','), Qt::SkipEmptyParts))
        device.ports.append(port.toInt());
    device.interfaces[0].reportDescriptor = QByteArray::fromHex(words.value(5).toLatin1());
    device.manufacturer = words.mid(6).join(QLatin1Char(' '));
    Say(QStringLiteral("plugged %1").arg(Host().plug(device)));
}

void Command(const QString& line)
{
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString verb = words.value(0);
    const int id = words.value(1).toInt();
    if (verb == QLatin1String("plug")) {
        Plug(words);
    } else if (verb == QLatin1String("unplug")) {
        Host().unplug(id);
    } else if (verb == QLatin1String("replug")) {
        Host().replug(id);
    } else if (verb == QLatin1String("packet")) {
        Host().sendPacket(id, Hex(words.value(2)), QByteArray::fromHex(words.value(3).toLatin1()));
    } else if (verb == QLatin1String("answer")) {
        Host().answer(id, quint8(Hex(words.value(2))), quint8(Hex(words.value(3))), quint16(Hex(words.value(4))), -1,
                      {LIBUSB_TRANSFER_COMPLETED, QByteArray::fromHex(words.value(5).toLatin1()), false});
    } else if (verb == QLatin1String("setups")) {
        QStringList texts;
        for (const FakeUsbBackend::Setup& setup : Host().controlTransfers(id))
            texts << setup.text();
        Say(QStringLiteral("setups ") + texts.join(QLatin1Char('|')));
    } else if (verb == QLatin1String("clear")) {
        Host().clearRecords();
        for (const auto& [device, emulator] : theEmulators)
            emulator->clearTranscript();
    } else if (verb == QLatin1String("emulate")) {
        Emulate(id, words.value(2));
    } else if (verb == QLatin1String("memory") || verb == QLatin1String("store") || verb == QLatin1String("fault")
               || verb == QLatin1String("seen")) {
        if (!EmulatorCommand(verb, words))
            Say(QStringLiteral("error no emulator on device ") + words.value(1));
    }
    Say(QStringLiteral("done ") + verb);
}

// Installed before main runs, so that the transport the daemon makes finds it.
struct Installer
{
    Installer()
    {
        UsbBackend::setInstance(&Host());
        static const PtyLines lines;
        SerialLines::SetInstance(&lines);
        std::thread([] {
            std::string line;
            while (std::getline(std::cin, line))
                Command(QString::fromStdString(line));
        }).detach();
    }
} theInstaller;
}
