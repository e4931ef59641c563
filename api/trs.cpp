// TRS controllers: a memory of 16-bit words, read and written one word per class request to the
// device; the controller answers each with seven bytes that arrive as raw-data records. Word w
// travels as its low and high byte; its two data bytes are the caller's bytes at 2w and 2w + 1.

#include "api/apiboundary.h"
#include "api/eepromexchange.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QWaitCondition>

#include <algorithm>
#include <cstring>

bool gNoTRSRetry = true;

namespace {
const int kAnswerSize = 7;
const unsigned int kMaxReadLength = 1023;
const int kReadAttempts = 12;
const int kQuickReadAttempts = 4;
const int kWriteRetries = 10;
const unsigned int kRestartWord = 0x102;
const unsigned int kProgrammingWord = 0x104;

// Guards everything below and the waits.
QMutex theMutexTRS;
QWaitCondition theConditionTRS;
// Where the current word's two bytes go; null while no read is under way, so that a late answer
// never writes into a buffer its caller has taken back.
unsigned char* pTRSRead = nullptr;
int readTRSIX = 0;
bool theWriting = false;
unsigned char expectedTRS[kAnswerSize];
unsigned int nTRSIX = 0;
unsigned int nn = 0;
unsigned char actual[kAnswerSize];

QByteArray PacketOf(const _PointerEvent* record)
{
    const size_t length = std::min<quint64>(quint64(record->length), sizeof record->_pe._rawEvent.data);
    return QByteArray(reinterpret_cast<const char*>(record->_pe._rawEvent.data), int(length));
}

QString Hex2(unsigned int byte)
{
    return QStringLiteral("%1").arg(byte & 0xFF, 2, 16, QLatin1Char('0'));
}

QString ReadRequest(unsigned int byteAddress)
{
    return QStringLiteral("[USB type=CLASS_DEVICE flags=0 bits=0 req=00 val=0000 idx=0 len=5]0A 03 52 %1 %2[END]")
        .arg(Hex2(byteAddress >> 1), Hex2(byteAddress >> 9));
}

QString WriteRequest(unsigned int byteAddress, unsigned char first, unsigned char second)
{
    return QStringLiteral("[USB type=CLASS_DEVICE flags=0 bits=0 req=00 val=0000 idx=0 len=7]0A 05 57 %1 %2 %3 %4 [END]")
        .arg(Hex2(byteAddress >> 1), Hex2(byteAddress >> 9), Hex2(first), Hex2(second));
}

// The requests travel through the daemon's USB transport only; on another port nothing could
// ever answer.
bool IsUsb(unsigned char handle)
{
    return HXApiGetSetting(handle, QStringLiteral("port_type")) == QLatin1String("usb");
}

// Waits, re-testing after each wake-up, until done() holds or the time is up.
template <class Done>
bool WaitUntil(Done done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (!theConditionTRS.wait(&theMutexTRS, deadline))
            return done();
    }
    return true;
}

void Send(unsigned char handle, const QString& macro)
{
    QByteArray unused;
    HXApiSendLegacyMacroSynchronous(handle, macro, unused);
}

// The callback registered for one call, until it returns.
class Registration
{
public:
    Registration(unsigned char handle, HXApiCallback callback)
        : theCallback(callback)
    {
        HXApiRegisterEvent(handle, 0, _EventTypeRaw, callback);
    }
    ~Registration() { HXApiUnregisterEvent(theCallback); }

private:
    HXApiCallback theCallback;
};

// Ends the call's part in the shared state on every way out.
template <class Clear>
class OnExit
{
public:
    explicit OnExit(Clear clear)
        : theClear(clear)
    {
    }
    ~OnExit()
    {
        QMutexLocker lock(&theMutexTRS);
        theClear();
    }

private:
    Clear theClear;
};

// The read withdraws this client's mouse-port interface request and gives it back on every way out.
class MousePortWithdrawn
{
public:
    MousePortWithdrawn() { HXApiMousePortInterfaceEnable(0, 0); }
    ~MousePortWithdrawn() { HXApiMousePortInterfaceEnable(0, 1); }
};

bool ReadWord(unsigned char handle, unsigned int byteAddress, unsigned char* word)
{
    const int attempts = gNoTRSRetry ? kQuickReadAttempts : kReadAttempts;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        {
            QMutexLocker lock(&theMutexTRS);
            pTRSRead = word;
            readTRSIX = 0;
        }
        Send(handle, ReadRequest(byteAddress));
        QMutexLocker lock(&theMutexTRS);
        if (WaitUntil([] { return readTRSIX >= kAnswerSize; }, HXEepromTimings::trsReadMs))
            return true;
    }
    return false;
}

// One word, sent again after each silent wait while the call's budget lasts.
bool WriteWord(unsigned char handle, unsigned int byteAddress, unsigned char first, unsigned char second,
               bool answered, int& expiries)
{
    const unsigned char expected[kAnswerSize] = {0x06, 0x77, static_cast<unsigned char>(byteAddress >> 1),
                                                 static_cast<unsigned char>(byteAddress >> 9), first, second, 0x00};
    for (;;) {
        {
            QMutexLocker lock(&theMutexTRS);
            std::memcpy(expectedTRS, expected, sizeof expectedTRS);
            nTRSIX = 0;
            nn = 0;
        }
        Send(handle, WriteRequest(byteAddress, first, second));
        if (!answered)
            return true;
        {
            QMutexLocker lock(&theMutexTRS);
            // Only the whole answer acknowledges the word.
            if (WaitUntil([] { return nTRSIX >= kAnswerSize; }, HXEepromTimings::trsWriteMs))
                return true;
        }
        if (expiries >= kWriteRetries)
            return false;
        ++expiries;
    }
}
}

void _PointerEventCallbackReadTRS(unsigned long, _PointerEvent* record)
{
    QMutexLocker lock(&theMutexTRS);
    if (!pTRSRead)
        return;
    for (char byte : PacketOf(record)) {
        if (readTRSIX == 4)
            pTRSRead[0] = static_cast<unsigned char>(byte);
        else if (readTRSIX == 5)
            pTRSRead[1] = static_cast<unsigned char>(byte);
        if (++readTRSIX == kAnswerSize)
            theConditionTRS.wakeAll();
    }
}

void _PointerEventCallbackWriteTRS(unsigned long, _PointerEvent* record)
{
    QMutexLocker lock(&theMutexTRS);
    if (!theWriting)
        return;
    for (char byte : PacketOf(record)) {
        if (nTRSIX >= kAnswerSize || nn >= kAnswerSize)
            break;
        actual[nn++] = static_cast<unsigned char>(byte);
        if (static_cast<unsigned char>(byte) == expectedTRS[nTRSIX] && ++nTRSIX == kAnswerSize)
            theConditionTRS.wakeAll();
    }
}

unsigned short HXApiReadTRSEEPROM(unsigned char handle, void* buffer, unsigned int address, unsigned int length)
{
    return NoThrow<unsigned short>(0, [&]() -> unsigned short {
        if (length % 2 != 0 || length >= kMaxReadLength || (!buffer && length > 0))
            return 0;
        QMutexLocker exchange(&EepromExchange::Lock());
        if (length > 0 && !IsUsb(handle))
            return 0;
        MousePortWithdrawn mousePort;
        Registration registration(handle, &_PointerEventCallbackReadTRS);
        OnExit readEnds([] { pTRSRead = nullptr; });
        auto* bytes = static_cast<unsigned char*>(buffer);
        bool read = true;
        for (unsigned int offset = 0; read && offset < length; offset += 2)
            read = ReadWord(handle, address + offset, bytes + offset);
        return read ? 1 : 0;
    });
}

unsigned short HXApiWriteTRSEEPROM(unsigned char handle, unsigned char* data, unsigned int address, unsigned int length)
{
    return NoThrow<unsigned short>(0, [&]() -> unsigned short {
        if (length % 2 != 0 || (!data && length > 0))
            return 0;
        QMutexLocker exchange(&EepromExchange::Lock());
        if (length > 0 && !IsUsb(handle))
            return 0;
        Registration registration(handle, &_PointerEventCallbackWriteTRS);
        // The restart and in-system programming commands are never answered.
        const unsigned int firstWord = address >> 1;
        const bool answered = !((firstWord == kRestartWord && length >= 2 && data[0] == 0x11 && data[1] == 0xB0)
                                || firstWord == kProgrammingWord);
        {
            QMutexLocker lock(&theMutexTRS);
            theWriting = true;
        }
        OnExit writeEnds([] { theWriting = false; });
        int expiries = 0;
        bool written = true;
        for (unsigned int offset = 0; written && offset < length; offset += 2)
            written = WriteWord(handle, address + offset, data[offset], data[offset + 1], answered, expiries);
        return written ? 1 : 0;
    });
}
