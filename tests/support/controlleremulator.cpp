/*
 * Holds what the controller families share: the memory, the fault switches and the transcript. A
 * transfer enters through control() or interruptOut(), which take the lock, record it and call the
 * family's hook. The hook works on the memory with read() and write() and replies with send() or
 * answer(), and these four apply the shared faults. theMutex is not recursive, so a hook that
 * called a locking method such as memory() or setFault() would deadlock.
 */
#include "controlleremulator.h"

#include "ar1xxxemulator.h"
#include "timelinkemulator.h"
#include "trsemulator.h"
#include "tsharcemulator.h"
#include "zxy100emulator.h"
#include "zytronicemulator.h"

namespace {
const QStringList kCommonFaults{"silent", "stall", "readonly", "noisy", "padded", "bytewise"};
const int kPacketSize = 64;
// Standard requests (descriptors, configuration) are the host's business, not the controller's.
const quint8 kRequestKindMask = 0x60;
}

std::shared_ptr<ControllerEmulator> ControllerEmulator::create(const QString& family)
{
    if (family == QLatin1String("tsharc-usb"))
        return std::make_shared<TsharcEmulator>();
    if (family == QLatin1String("ar1xxx-usb"))
        return std::make_shared<Ar1xxxEmulator>();
    if (family == QLatin1String("timelink"))
        return std::make_shared<TimelinkEmulator>();
    if (family == QLatin1String("zxy100-usb") || family == QLatin1String("zxy100-serial"))
        return std::make_shared<Zxy100Emulator>();
    if (family == QLatin1String("zytronic-usb"))
        return std::make_shared<ZytronicEmulator>();
    if (family == QLatin1String("trs"))
        return std::make_shared<TrsEmulator>();
    return nullptr;
}

ControllerEmulator::ControllerEmulator(int memorySize, const QStringList& ownFaults)
    : theMemory(memorySize, '\0')
    , theKnownFaults(kCommonFaults + ownFaults)
{
}

// Goes through bytesAt() and not read(), so a test that looks at the memory sees no noise and does
// not advance the noise counter.
QByteArray ControllerEmulator::memory(int address, int count) const
{
    std::lock_guard<std::mutex> lock(theMutex);
    return bytesAt(address, count);
}

// Unlike write(), this ignores "readonly", so a test can set the content whatever faults are on.
void ControllerEmulator::store(int address, const QByteArray& bytes)
{
    std::lock_guard<std::mutex> lock(theMutex);
    for (int i = 0; i < bytes.size(); ++i) {
        if (address + i >= 0 && address + i < theMemory.size())
            theMemory[address + i] = bytes.at(i);
    }
}

bool ControllerEmulator::setFault(const QString& name, bool on)
{
    std::lock_guard<std::mutex> lock(theMutex);
    if (!theKnownFaults.contains(name))
        return false;
    if (on)
        theFaults.insert(name);
    else
        theFaults.remove(name);
    // Each noisy period starts from the same noise: its reads can be told in advance.
    if (name == QLatin1String("noisy"))
        theNoise = 0;
    return true;
}

QStringList ControllerEmulator::faults() const
{
    // Needs no lock: the list is const and filled in the constructor.
    return theKnownFaults;
}

QStringList ControllerEmulator::transcript() const
{
    std::lock_guard<std::mutex> lock(theMutex);
    return theTranscript;
}

void ControllerEmulator::clearTranscript()
{
    std::lock_guard<std::mutex> lock(theMutex);
    theTranscript.clear();
}

std::optional<FakeUsbBackend::Answer> ControllerEmulator::control(const FakeUsbBackend::Setup& setup, Output& output)
{
    std::lock_guard<std::mutex> lock(theMutex);
    // These two bits of the request type are zero for a standard request: 0x80 gives 0 and is left
    // unrecorded, while a vendor request 0xC0 gives 0x40 and goes on to the family.
    if ((setup.requestType & kRequestKindMask) == 0)
        return std::nullopt;
    theTranscript << QStringLiteral("control ") + setup.text();
    return onControl(setup, output);
}

void ControllerEmulator::interruptOut(int endpoint, const QByteArray& bytes, Output& output)
{
    std::lock_guard<std::mutex> lock(theMutex);
    // Endpoint 1 with the bytes 55 01 12 is recorded as "out 01 550112".
    theTranscript << QStringLiteral("out %1 %2").arg(endpoint, 2, 16, QLatin1Char('0')).arg(QString::fromLatin1(bytes.toHex()));
    onInterruptOut(endpoint, bytes, output);
}

QByteArray ControllerEmulator::bytesAt(int address, int count) const
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i) {
        const int at = address + i;
        // Bounds are checked per byte, so the answer has the full count even across the end: with
        // 256 bytes of memory, address 254 and count 4 give two stored bytes and then two of 0xFF.
        bytes.append(at >= 0 && at < theMemory.size() ? theMemory.at(at) : char(0xFF));
    }
    return bytes;
}

QByteArray ControllerEmulator::read(int address, int count)
{
    QByteArray bytes = bytesAt(address, count);
    if (hasFault(QStringLiteral("noisy"))) {
        // Raised before use, so the first noisy read is XORed with 1. The counter is one byte wide
        // and wraps: the 256th read is XORed with 0 and returns the stored bytes.
        ++theNoise;
        for (char& byte : bytes)
            byte = char(byte ^ theNoise);
    }
    return bytes;
}

void ControllerEmulator::write(int address, const QByteArray& bytes)
{
    if (hasFault(QStringLiteral("readonly")))
        return;
    for (int i = 0; i < bytes.size(); ++i) {
        if (address + i >= 0 && address + i < theMemory.size())
            theMemory[address + i] = bytes.at(i);
    }
}

void ControllerEmulator::send(Output& output, const QByteArray& bytes, int endpoint) const
{
    if (hasFault(QStringLiteral("silent")))
        return;
    // Returns before the padding below, so "bytewise" wins when both faults are on.
    if (hasFault(QStringLiteral("bytewise"))) {
        for (char byte : bytes)
            output.packets.append({endpoint, QByteArray(1, byte)});
        return;
    }
    // Packets already in the output before this call keep their size; only those added from here
    // on are padded. A 9-byte packet gets 55 zeros.
    const int first = output.packets.size();
    output.send(bytes, endpoint);
    if (hasFault(QStringLiteral("padded"))) {
        for (int i = first; i < output.packets.size(); ++i)
            output.packets[i].bytes.append(kPacketSize - output.packets[i].bytes.size(), '\0');
    }
}

FakeUsbBackend::Answer ControllerEmulator::answer(const QByteArray& data) const
{
    FakeUsbBackend::Answer reply;
    // "stall" is tested first and wins over "silent", which leaves the status as it is and the
    // data empty.
    if (hasFault(QStringLiteral("stall")))
        reply.status = LIBUSB_TRANSFER_STALL;
    else if (!hasFault(QStringLiteral("silent")))
        reply.data = data;
    return reply;
}
