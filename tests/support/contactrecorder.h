#pragma once

// What decoding hands out, kept for a test: every contact report and synthetic lift (copies, in
// order), every raw-data record, and the device handles it is told to answer.

#include "vorn/dataevent.h"
#include "vorn/usb/decoderoutput.h"

#include <QList>
#include <QMap>
#include <QString>

class ContactRecorder : public DecoderOutput
{
public:
    void TouchReport(DataEvent& event) override { contacts.append(event); }
    void PostRawRecord(const _PointerEvent& record) override { raw.append(record); }
    QString DeviceHandle(const QString& bindKey) override { return handles.value(bindKey); }

    void clear()
    {
        contacts.clear();
        raw.clear();
    }

    QList<DataEvent> contacts;
    QList<_PointerEvent> raw;
    QMap<QString, QString> handles; // bind key -> device handle
};
