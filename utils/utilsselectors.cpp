// Device selectors: each sets the selected device and hands the rest of the words to the
// parser again, so selectors can follow one another.

#include "utils/utilscommands.h"
#include "appkit/utilsbase/utilsdevices.h"
#include "utils/utilsoutput.h"
#include "utils/utilsparser.h"

#include "vornapi.h"

#include <QStringList>

#include <cctype>

namespace {
// The low 8 bits of the decimal number the word begins with.
unsigned char LeadingHandle(const QByteArray& word)
{
    unsigned value = 0;
    for (const char c : word) {
        if (!std::isdigit(uchar(c)))
            break;
        value = (value * 10 + unsigned(c - '0')) & 0xFF;
    }
    return uchar(value);
}

// "bus:0014-port:0001-0003" gives 0001 and 0003.
QStringList LocationParts(QString location)
{
    QStringList parts = location.remove(QStringLiteral("port:")).split(QLatin1Char('-'));
    parts.removeFirst();
    return parts;
}

// "x#USB(1)#USB(3)" gives USB(1) and USB(3).
QStringList SelectorParts(const QString& selector)
{
    QStringList parts = selector.split(QLatin1Char('#'));
    while (!parts.isEmpty() && !parts.first().toLower().contains(QLatin1String("usb(")))
        parts.removeFirst();
    return parts;
}

bool SameUsbPath(const QString& selector, const QString& location)
{
    const QStringList wanted = SelectorParts(selector);
    const QStringList have = LocationParts(location);
    if (wanted.size() != have.size())
        return false;
    for (int i = 0; i < wanted.size(); ++i) {
        const QString number = QString(wanted.at(i)).remove(QStringLiteral("USB(")).remove(QLatin1Char(')'));
        if (number.toInt() != have.at(i).toInt())
            return false;
    }
    return true;
}

int Select(unsigned char handle, const Words& rest)
{
    gSelectedDevice = handle;
    return Parser(rest);
}
}

bool SelectedDeviceFound()
{
    if (ValidateDevice(gSelectedDevice))
        return true;
    ErrLine("Device not found");
    return false;
}

int DoDevice(const Words& words)
{
    if (words.size() < 2)
        return Usage();
    if (!words.at(1).isEmpty() && std::isdigit(uchar(words.at(1).at(0)))) {
        gSelectedDevice = LeadingHandle(words.at(1));
        if (SelectedDeviceFound())
            return Parser(words.mid(2));
        return -1;
    }
    const QString selector = TextOf(words.at(1));
    const bool usbPath = selector.toLower().contains(QLatin1String("#usb"));
    for (const unsigned char handle : DeviceHandles()) {
        if (selector.contains(BufferSetting(handle, "connection_key", 1024)))
            return Select(handle, words.mid(2));
        if (usbPath && SameUsbPath(selector, BufferSetting(handle, "location", 1024)))
            return Select(handle, words.mid(2));
    }
    ErrLine("Device not found");
    return -1;
}

int DoSegment(const Words& words)
{
    if (words.size() < 2)
        return Usage();
    for (const unsigned char handle : DeviceHandles()) {
        if (BufferSetting(handle, "logical desktop segment", 256) == TextOf(words.at(1)))
            return Select(handle, words.mid(2));
    }
    ErrLine("Segment not found");
    return -1;
}

int DoConnected(const Words& words)
{
    if (words.size() < 2)
        return Usage();
    for (const unsigned char handle : DeviceHandles()) {
        unsigned short connected = 0;
        if (HXApiIsDeviceConnected(handle, &connected) && connected)
            return Select(handle, words.mid(1));
    }
    ErrLine("No connected device found");
    return -1;
}

int DoNoDevice(const Words& words)
{
    return Select(kNoDevice, words.mid(1));
}

int DoGlobal(const Words& words)
{
    return Select(kAllDevices, words.mid(1));
}
