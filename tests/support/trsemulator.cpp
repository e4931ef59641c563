/*
 * Plays the controller's side of its word protocol on top of the base class's byte memory. Control
 * requests are decoded into word reads and writes; a write passes through Written(), which turns
 * command words into state changes and decides whether Reply() queues an answer. Mode and status
 * live in the memory words themselves, so the host's reads and the bootloader's own checks see the
 * same values. Interrupt packets count only while the mode word says bootloader, and they drive
 * the status from unlock to frames.
 */
#include "trsemulator.h"

namespace {
const quint8 kClassToDevice = 0x20;
const char kHead = 0x0A;
const char kRead = 0x52;
const char kWrite = 0x57;

const int kFamilyCode = 0x100;
const int kRecalibrate = 0x101;
const int kRestart = 0x102;
const int kSelfTest = 0x103;
const int kProgramming = 0x104;
const int kMode = 0x108;
const int kStatus = 0x109;
const int kReferencesState = 0x10A;
const int kReferencesCommand = 0x10B;

const quint16 kApplication = 3;
const quint16 kBootloader = 2;
const quint16 kChanging = 1;
const quint16 kWaitingUnlock = 1;
const quint16 kWaitingFrame = 2;
const quint16 kFrameCrcError = 4;
const quint16 kFrameAccepted = 5;
const quint16 kCreateReferences = 0xA005;
const quint16 kReferencesBusy = 1;
const quint16 kReferencesFailed = 2;
const quint16 kReferencesDone = 3;
const int kReferencesBusyReads = 2;
const quint16 kEnterBootloader = 0xA001;
const quint16 kSelfTestPassed = 0x00FE;

const char kBootPacket = char(0x81);
const int kBootEndpoint = 3;
}

// 0x20000 bytes hold the 65536 words that a 16-bit address can name.
TrsEmulator::TrsEmulator()
    : ControllerEmulator(0x20000, {QStringLiteral("nak"), QStringLiteral("lone06"), QStringLiteral("crc"),
                                   QStringLiteral("accepted"), QStringLiteral("refsfailed"), QStringLiteral("refsinit"),
                                   QStringLiteral("refsbusy"), QStringLiteral("norestart")})
{
    SetWord(kFamilyCode, 0x00A2);
    SetWord(kMode, kApplication);
}

// Word 0x100 sits at bytes 0x200 and 0x201; 0xA2 followed by 0x00 there reads as 0x00A2.
quint16 TrsEmulator::word(int address) const
{
    const QByteArray bytes = memory(address * 2, 2);
    return quint16(quint8(bytes.at(0)) | (quint8(bytes.at(1)) << 8));
}

quint16 TrsEmulator::Word(int address)
{
    const QByteArray bytes = read(address * 2, 2);
    return quint16(quint8(bytes.at(0)) | (quint8(bytes.at(1)) << 8));
}

void TrsEmulator::SetWord(int address, quint16 value)
{
    QByteArray bytes;
    bytes.append(char(value & 0xFF));
    bytes.append(char(value >> 8));
    write(address * 2, bytes);
}

std::optional<FakeUsbBackend::Answer> TrsEmulator::onControl(const FakeUsbBackend::Setup& setup, Output& output)
{
    const QByteArray& b = setup.data;
    if (setup.requestType != kClassToDevice || b.size() < 5 || b.at(0) != kHead)
        return answer();
    const int address = quint8(b.at(3)) | (quint8(b.at(4)) << 8);
    // The second byte counts what follows it: 3 for the command letter and address, 5 when two
    // value bytes come after them.
    if (b.at(2) == kRead && b.at(1) == 3 && b.size() == 5) {
        // Advanced before the word is fetched, so the reply already shows the new state.
        if (address == kReferencesState)
            AdvanceReferences();
        quint16 value = Word(address);
        // Only this one reply says changing. The stored word already holds the bootloader mode, so
        // packets are accepted even before the host has read it.
        if (address == kMode && theModeChanging) {
            theModeChanging = false;
            value = kChanging;
        }
        Reply(output, 'r', address, value);
    } else if (b.at(2) == kWrite && b.at(1) == 5 && b.size() == 7) {
        const quint16 value = quint16(quint8(b.at(5)) | (quint8(b.at(6)) << 8));
        if (Written(address, value))
            Reply(output, 'w', address, value);
    }
    return answer();
}

// A command word acts only on its exact value. Any other value is stored like ordinary data and
// acknowledged, except at the recalibration word, which is acknowledged but never stored.
bool TrsEmulator::Written(int address, quint16 value)
{
    if (address == kRestart && value == 0xB011) {
        // "norestart": a firmware the controller does not start from.
        SetWord(kMode, hasFault(QStringLiteral("norestart")) ? kBootloader : kApplication);
        return false;
    }
    if (address == kProgramming && value == 0xD00F) {
        SetWord(kMode, kBootloader);
        SetWord(kStatus, kWaitingUnlock);
        return false;
    }
    if (address == kSelfTest && value == 0x1E51) {
        SetWord(kSelfTest, kSelfTestPassed);
    } else if (address == kReferencesCommand && value == kCreateReferences) {
        SetWord(address, value);
        SetWord(kReferencesState, kReferencesBusy);
        theReferencesRunning = true;
        theBusyReads = kReferencesBusyReads;
    } else if (address == kMode && value == kEnterBootloader) {
        SetWord(kMode, kBootloader);
        SetWord(kStatus, kWaitingUnlock);
        theModeChanging = true;
    } else if (address != kRecalibrate) {
        SetWord(address, value);
    }
    return true;
}

// A read of word 0x108 holding 3 is answered with 06 72 08 01 03 00 00. The faults are applied to
// the finished reply, so with both set a single 0x15 is sent.
void TrsEmulator::Reply(Output& output, char kind, int address, quint16 value)
{
    QByteArray reply;
    reply.append(char(0x06));
    reply.append(kind);
    reply.append(char(address & 0xFF));
    reply.append(char(address >> 8));
    reply.append(char(value & 0xFF));
    reply.append(char(value >> 8));
    reply.append('\0');
    if (hasFault(QStringLiteral("nak")))
        reply[0] = char(0x15);
    if (hasFault(QStringLiteral("lone06")))
        reply.truncate(1);
    send(output, reply);
}

void TrsEmulator::onInterruptOut(int endpoint, const QByteArray& bytes, Output&)
{
    // The third byte gives the payload's length; a count beyond the 61 bytes left in the packet
    // yields just those 61.
    if (endpoint == kBootEndpoint && bytes.size() == 64 && bytes.at(0) == kBootPacket && Word(kMode) == kBootloader)
        Bootloader(bytes.mid(3, quint8(bytes.at(2))));
}

// theFrameLeft carries a frame across packets. For a length of 80, a first packet with 61 payload
// bytes spends two on the length and brings 59, leaving 21 for the next. Bytes beyond the frame's
// end are dropped, so a new frame must start in its own packet. No CRC is computed: the faults
// alone choose the final status.
void TrsEmulator::Bootloader(const QByteArray& payload)
{
    const quint16 status = Word(kStatus);
    if (status == kWaitingUnlock) {
        // Any other payload is ignored and the status keeps waiting for the unlock.
        if (payload == QByteArray::fromHex("dcaa"))
            SetWord(kStatus, kWaitingFrame);
        return;
    }
    QByteArray data = payload;
    if (theFrameLeft == 0) {
        if (data.size() < 2)
            return;
        theFrameLeft = (quint8(data.at(0)) << 8) | quint8(data.at(1));
        data.remove(0, 2);
    }
    theFrameLeft = qMax(0, theFrameLeft - data.size());
    if (theFrameLeft > 0)
        return;
    if (hasFault(QStringLiteral("crc")))
        SetWord(kStatus, kFrameCrcError);
    else
        SetWord(kStatus, hasFault(QStringLiteral("accepted")) ? kFrameAccepted : kWaitingFrame);
}

void TrsEmulator::AdvanceReferences()
{
    // Returning before the countdown keeps the state busy for good under this fault.
    if (!theReferencesRunning || hasFault(QStringLiteral("refsbusy")))
        return;
    // Starting from 2, the first two reads count down and still see busy; the third finds 0 and
    // settles the result.
    if (theBusyReads > 0) {
        --theBusyReads;
        return;
    }
    theReferencesRunning = false;
    if (hasFault(QStringLiteral("refsfailed")))
        SetWord(kReferencesState, kReferencesFailed);
    else if (hasFault(QStringLiteral("refsinit")))
        SetWord(kReferencesState, 0);
    else
        SetWord(kReferencesState, kReferencesDone);
}
