#pragma once

#include "vornpointerevent.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QRect>
#include <QSet>
#include <QString>

class HXSubdevice;

// What tells the subdevices of one device apart: the record's report and interface, and whether
// it is a pen.
struct HXSubdeviceIdentifiers
{
    quint8 sourceReport = 0;
    quint8 sourceInterface = 0;
    quint8 tablet = 0; // 1 for pen records (digitiser type 2)

    bool operator==(const HXSubdeviceIdentifiers& other) const
    {
        return sourceReport == other.sourceReport && sourceInterface == other.sourceInterface && tablet == other.tablet;
    }
};

inline uint qHash(const HXSubdeviceIdentifiers& key, uint seed = 0)
{
    return uint(key.sourceReport ^ key.sourceInterface ^ key.tablet) ^ seed;
}

// One driver device: its information from the driver's settings and its subdevices (its
// children), which live in the receiving thread with it. The link mutex guards it.
class HXDevice : public QObject
{
public:
    explicit HXDevice(unsigned char handle);
    ~HXDevice() override;

    unsigned char handle() const { return theHandle; }

    // Reads the device's information from the driver again, hands it to the subdevices' touch
    // sources and logs it.
    void refresh();
    // The subdevice for the record's report, interface and kind; made on first use.
    HXSubdevice* subdeviceForEvent(const _PointerEvent& record);
    QList<HXSubdevice*> subdevices() const { return theSubdevices.values(); }

    // The record's pressure 0..1 in the device's range; -1 for a device without usable pressure or a
    // record that carries none.
    double pressureOf(const _PointerEvent& record) const;
    void setMaxPressure(int value) { theMaxPressure = value; }
    bool isIgnored(int contact) const { return theIgnoredContacts.contains(contact); }

    int interlockReleaseTime() const { return theInterlockReleaseTime; }
    bool isPressureCapable() const { return thePressureCapable; }
    int monitorIndex() const { return theMonitorIndex; }
    int screenIndex() const { return theScreenIndex; }
    QRect screenRect() const { return theScreenRect; }
    double physicalWidth() const { return thePhysicalSize[0]; }
    double physicalHeight() const { return thePhysicalSize[1]; }
    QString name() const { return theName; }
    bool isConnected() const { return theConnected; }

private:
    void loadIgnoredStyluses();
    void loadPressureRange();
    void log() const;

    const unsigned char theHandle;
    QHash<HXSubdeviceIdentifiers, HXSubdevice*> theSubdevices;
    int theInterlockReleaseTime = 0;
    int theMinPressure = 0;
    int theMaxPressure = 0;
    bool thePressureCapable = false;
    int theMonitorIndex = 0;
    int theScreenIndex = -1;
    QRect theScreenRect;
    double thePhysicalSize[2] = {-1, -1};
    QString theName;
    bool theConnected = false;
    QSet<int> theIgnoredContacts;
};
