#pragma once

// One packet on its way from a transport to the primary thread, and after decoding one contact
// on its way into the device's connection. A value type: the decoders copy it for synthetic
// lifts, the connection keeps its last touching report in one.

#include "api/include/vornpointerevent.h"

#include <QByteArray>
#include <QEvent>
#include <QString>

class DataEvent : public QEvent
{
public:
    // Registered once (1000 when that is free).
    static const QEvent::Type kType;

    // Bits of contactStatus and statusValid. The record moves eraser and invert
    // (_DigitiserEraser, _DigitiserInvert); tip and in range keep their places.
    enum StatusBit : quint8 {
        kTip = _DigitiserTip,
        kBarrel = _DigitiserBarrel,
        kEraser = 0x04,
        kInRange = _DigitiserInRange,
        kInvert = 0x10,
    };

    DataEvent();
    // length bytes copied from bytes (none when bytes is null or length is not positive). Note
    // the order: bind key before location.
    DataEvent(const QString& controllerId, const QString& bindKey, const QString& location, const char* bytes,
              int length, int interfaceNumber, int endpoint);
    DataEvent(const DataEvent& other) = default;
    DataEvent& operator=(const DataEvent& other) = default;
    ~DataEvent() override;

    QString controllerId;   // vorn_controller id of the device's type, decimal text
    QString location;       // USB location, "api" for the API, empty for serial devices
    QString bindKey;        // the device's key among the connections
    QByteArray packet;
    qint32 interfaceNumber = 0;
    qint32 endpoint = 0;

    // Written by the decoders.
    quint32 reportId = 0;
    qint32 reportIndex = 0;   // the report slot n of the "hid.%1." settings
    qint32 rawX = 0;
    qint32 rawY = 0;
    quint32 rawZ = 0;
    quint32 stylus = 0;       // contact number within the device
    quint8 contactStatus = 0; // StatusBit
    quint8 statusValid = 0;   // which contactStatus bits the source reports
    // Written by the touch pipeline.
    qint64 calX = 0;
    qint64 calY = 0;
    quint8 stylusValid = 0;   // the contact number comes from the report layout
    quint8 zValid = 0;        // the layout has a pressure field
    quint8 externalLift = 0;  // a lift the connection made itself
    qint32 digitiserType = 0; // _DigitiserTypePen, _DigitiserTypeTouch
    quint32 injectFlags = 0;  // _InjectInjected ...: 0 for device packets
    quint8 statusChanged = 0;
    quint8 tipNow = 0;
    quint8 tipBefore = 0;
};
