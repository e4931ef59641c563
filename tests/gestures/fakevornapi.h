#pragma once

// A driver of the test's making behind the HXApi functions the gestures app calls: fakevornapi.cpp
// defines them, so a test program that links it calls these in place of libvornapi's. Settings by
// device and name, a device list, program registrations, and a record of the mouse-port switches,
// posted records and event registrations. Thread-safe.

#include "vornpointerevent.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

namespace fakevornapi {

struct Driver
{
    QMutex mutex;
    QMap<QPair<int, QString>, QString> settings; // (device, name) -> value
    QList<unsigned char> devices;                // in handle order
    QSet<unsigned char> connected;
    QMap<unsigned char, int> maxZ;
    QSet<QString> heldPrograms;                   // names some client holds
    QStringList registrations;                    // "<name> <running> <fail> <signal>"
    QList<QPair<unsigned char, unsigned short>> mousePort;
    QList<_PointerEvent> posted;
    QList<unsigned long> registeredMasks;
    QList<void*> unregistered;
    QString version = QStringLiteral("06.00.465");
    int opens = 0;
    int closes = 0;
    bool refuseMousePort = false;
};

Driver& driver();
// Back to no settings, devices, programs or records.
void reset();
void setSetting(int device, const QString& name, const QString& value);
QString setting(int device, const QString& name);
bool hasSetting(int device, const QString& name);
QList<_PointerEvent> posted();
QList<QPair<unsigned char, unsigned short>> mousePortSwitches();

} // namespace fakevornapi
