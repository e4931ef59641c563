#include "vorn/dataevent.h"

const QEvent::Type DataEvent::kType = QEvent::Type(QEvent::registerEventType(QEvent::User));

DataEvent::DataEvent()
    : QEvent(kType)
{
}

DataEvent::DataEvent(const QString& controllerId, const QString& bindKey, const QString& location, const char* bytes,
                     int length, int interfaceNumber, int endpoint)
    : QEvent(kType)
    , controllerId(controllerId)
    , location(location)
    , bindKey(bindKey)
    , packet(bytes && length > 0 ? QByteArray(bytes, length) : QByteArray())
    , interfaceNumber(interfaceNumber)
    , endpoint(endpoint)
{
}

DataEvent::~DataEvent() = default;
