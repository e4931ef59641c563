#include "api/eepromexchange.h"

#include "api/apiboundary.h"

#include <QMutex>
#include <QWaitCondition>

#include <algorithm>
#include <cstring>

int HXEepromTimings::tsharcPauseMs = 10;
int HXEepromTimings::ar1xxxAnswerMs = 500;
int HXEepromTimings::ar1xxxWriteMs = 5000;
int HXEepromTimings::ar1xxxPauseMs = 50;
int HXEepromTimings::timelinkMs = 1500;
int HXEepromTimings::zxy100PauseMs = 50;
int HXEepromTimings::zytronicSettleMs = 500;
int HXEepromTimings::zytronicMs = 5000;
int HXEepromTimings::trsReadMs = 10000;
int HXEepromTimings::trsWriteMs = 2000;

namespace {
const int kZytronicBufferSize = 4096;
const unsigned long kRawEvents = _EventTypeRaw;

// Guards everything below and the waits.
QMutex ackmutex;
QWaitCondition ackevent;
QByteArray gResponse;
bool gListening = false;
bool gListeningToStream = false;
bool gAllowLongResponse = false;
unsigned char receiveBuff[kZytronicBufferSize];
unsigned int receiveIndex = 0;

QByteArray PacketOf(const _PointerEvent* record)
{
    const size_t length = std::min<quint64>(quint64(record->length), sizeof record->_pe._rawEvent.data);
    return QByteArray(reinterpret_cast<const char*>(record->_pe._rawEvent.data), int(length));
}
}

bool EepromFail(const QString& message)
{
    LastError::Set(message);
    return false;
}

QString EepromHex(unsigned int byte)
{
    return QStringLiteral("%1").arg(byte & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

QRecursiveMutex& EepromExchange::Lock()
{
    static QRecursiveMutex theExchangeLock;
    return theExchangeLock;
}

QByteArray EepromExchange::Response()
{
    QMutexLocker lock(&ackmutex);
    return gResponse;
}

void EepromExchange::AllowLongResponse(bool allow)
{
    QMutexLocker lock(&ackmutex);
    gAllowLongResponse = allow;
}

bool EepromExchange::Listen(unsigned char handle, bool collect)
{
    if (!HXApiMousePortInterfaceEnable(handle, 0))
        return EepromFail(QStringLiteral("HXApiMousePortInterfaceEnableEx returned false"));
    {
        QMutexLocker lock(&ackmutex);
        gListening = true;
        gListeningToStream = collect;
        gResponse.clear();
    }
    if (!collect || HXApiRegisterEvent(handle, 0, kRawEvents, &EepromExchange::CollectStandard))
        return true;
    EndListen(handle);
    return false;
}

void EepromExchange::EndListen(unsigned char handle)
{
    HXApiMousePortInterfaceEnable(handle, 1);
    bool collecting = false;
    {
        QMutexLocker lock(&ackmutex);
        collecting = gListeningToStream;
        gListeningToStream = false;
        gListening = false;
    }
    if (collecting)
        HXApiUnregisterEvent(&EepromExchange::CollectStandard);
}

void EepromExchange::CollectStandard(unsigned long, _PointerEvent* record)
{
    QMutexLocker lock(&ackmutex);
    if (!gListening)
        return;
    gResponse += PacketOf(record);
    ackevent.wakeOne();
}

void EepromExchange::ResetZytronic()
{
    QMutexLocker lock(&ackmutex);
    receiveIndex = 0;
}

void EepromExchange::CollectZytronic(unsigned long context, _PointerEvent* record)
{
    QMutexLocker lock(&ackmutex);
    for (char byte : PacketOf(record)) {
        if (receiveIndex >= kZytronicBufferSize)
            break;
        receiveBuff[receiveIndex++] = static_cast<unsigned char>(byte);
    }
    if (receiveIndex >= context)
        ackevent.wakeOne();
}

bool EepromExchange::WaitForZytronic(unsigned int count, unsigned int timeoutMs)
{
    QMutexLocker lock(&ackmutex);
    while (receiveIndex < count) {
        if (!ackevent.wait(&ackmutex, timeoutMs))
            return receiveIndex >= count;
    }
    return true;
}

QByteArray EepromExchange::ZytronicBytes(int from, int count)
{
    QMutexLocker lock(&ackmutex);
    // Only what this read received: the rest of the buffer is an earlier read's.
    const int end = std::min(from + count, int(receiveIndex));
    return from < end ? QByteArray(reinterpret_cast<const char*>(receiveBuff) + from, end - from) : QByteArray();
}

bool EepromExchange::SendCommand(unsigned char handle, const QString& macro, QByteArray& response)
{
    if (HXApiSendLegacyMacroSynchronous(handle, macro, response))
        return true;
    return EepromFail(QStringLiteral("HXApiSendLegacyMacroSynchronous returned false"));
}

bool EepromExchange::SendCommand(unsigned char handle, const QString& macro)
{
    QByteArray response;
    return SendCommand(handle, macro, response);
}

QString EepromExchange::EndpointMacro(const QByteArray& bytes)
{
    QString macro = QStringLiteral("[USB ep=1]");
    for (char byte : bytes)
        macro += EepromHex(quint8(byte)) + QLatin1Char(' ');
    return macro + QStringLiteral("[END]");
}

EepromListening::EepromListening(unsigned char handle, bool collect)
    : theHandle(handle)
    , theCollect(collect)
{
    restart();
}

EepromListening::~EepromListening()
{
    end();
}

void EepromListening::end()
{
    if (!theActive)
        return;
    theActive = false;
    EepromExchange::EndListen(theHandle);
}

bool EepromListening::restart()
{
    end();
    theActive = EepromExchange::Listen(theHandle, theCollect);
    return theActive;
}

bool WaitForExpected(const unsigned char* expected, unsigned int count, unsigned int timeoutMs)
{
    QMutexLocker lock(&ackmutex);
    for (;;) {
        const unsigned int n = unsigned(gResponse.size());
        if (n > count && !gAllowLongResponse)
            return EepromFail(QStringLiteral("Incorrect response"));
        if (n >= count) {
            if (count == 0 || std::memcmp(gResponse.constData(), expected, count) == 0)
                return true;
            return EepromFail(QStringLiteral("Incorrect response"));
        }
        if (!ackevent.wait(&ackmutex, timeoutMs))
            return EepromFail(QStringLiteral("Timed out waiting for response"));
    }
}

bool WaitForNBytes(unsigned int count, unsigned int timeoutMs)
{
    QMutexLocker lock(&ackmutex);
    while (unsigned(gResponse.size()) < count) {
        if (!ackevent.wait(&ackmutex, timeoutMs))
            return EepromFail(QStringLiteral("Timed out waiting for response"));
    }
    return true;
}
