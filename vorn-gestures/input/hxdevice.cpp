#include "vorn-gestures/input/hxdevice.h"

#include "vorn-gestures/input/devicetable.h"
#include "vorn-gestures/input/hxsubdevice.h"
#include "vorn-gestures/input/monitorsetup.h"
#include "vorn-gestures/input/touchsources.h"
#include "appkit/driver/driverhelpers.h"
#include "vorn-gestures/recognition/geometry.h"
#include "vornapi.h"

#include <QtDebug>

HXDevice::HXDevice(unsigned char handle)
    : theHandle(handle)
{
}

HXDevice::~HXDevice() = default;

void HXDevice::refresh()
{
    theMonitorIndex = deviceMonitorIndex(theHandle, true);
    displayPropertiesForMonitor(theScreenRect, theScreenIndex, thePhysicalSize, theMonitorIndex);
    loadIgnoredStyluses();
    loadPressureRange();
    theInterlockReleaseTime = 0;
    vornGetSettingAsInt(theHandle, "interlock_release_time", &theInterlockReleaseTime);
    vornGetSetting(theHandle, "device_name", theName);
    unsigned short connected = 0;
    theConnected = HXApiIsDeviceConnected(theHandle, &connected) && connected;
    for (HXSubdevice* subdevice : qAsConst(theSubdevices)) {
        initializeTouchSource(subdevice->touchSourceIndex(), theMonitorIndex, theScreenRect, thePhysicalSize[0],
                              thePhysicalSize[1]);
        if (!theConnected)
            releaseTouchSource(subdevice->touchSourceIndex());
    }
    log();
}

void HXDevice::loadIgnoredStyluses()
{
    theIgnoredContacts.clear();
    QString list;
    if (!vornGetSetting(theHandle, "ignore.stylus", list))
        return;
    for (const QString& part : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool number = false;
        const int contact = part.toInt(&number);
        if (number)
            theIgnoredContacts.insert(contact);
        else
            qDebug() << "Warning: ignore.stylus has invalid stylus index:" << part;
    }
}

void HXDevice::loadPressureRange()
{
    thePressureCapable = false;
    int minimum = 0;
    if (vornGetSettingAsInt(theHandle, "minpressure", &minimum) && minimum > 0) {
        theMinPressure = minimum;
        thePressureCapable = true;
    } else {
        theMinPressure = 0;
    }
    int maximum = 0;
    if (vornGetSettingAsInt(theHandle, "maxpressure", &maximum) && maximum > 0) {
        theMaxPressure = maximum;
        thePressureCapable = true;
        return;
    }
    theMinPressure = 0;
    int driverMaximum = 0;
    if (!HXApiGetMaxZ(theHandle, &driverMaximum))
        driverMaximum = 0;
    theMaxPressure = driverMaximum;
    thePressureCapable = driverMaximum > 0;
}

double HXDevice::pressureOf(const _PointerEvent& record) const
{
    // A record whose device has no pressure field says so with zValid 0, whatever z holds.
    if (!thePressureCapable || record._pe._digitiserEvent.zValid == 0)
        return -1.0;
    return normalizedInRange(qint64(record._pe._digitiserEvent.z), theMinPressure, theMaxPressure);
}

HXSubdevice* HXDevice::subdeviceForEvent(const _PointerEvent& record)
{
    HXSubdeviceIdentifiers key;
    key.sourceReport = record.sourceReport;
    key.sourceInterface = record.sourceInterface;
    key.tablet = record._pe._digitiserEvent.digitiserType == _DigitiserTypePen ? 1 : 0;
    HXSubdevice* subdevice = theSubdevices.value(key);
    if (!subdevice) {
        qDebug("New combination of device, report, interface, and tablet; initializing");
        subdevice = new HXSubdevice(this, key.tablet != 0);
        theSubdevices.insert(key, subdevice);
    }
    return subdevice;
}

void HXDevice::log() const
{
    qWarning() << "Information for touch device:" << theHandle;
    qWarning().noquote() << "   Device name: " + theName;
    qWarning() << "   is VORN monitor" << theMonitorIndex + 1;
    if (theScreenRect.isNull()) {
        qWarning("   Screen could not be detected (is not connected or VORN is still initializing after install)");
    } else {
        qWarning().noquote() << QStringLiteral("   Screen boundary: %1 %2 %3 %4")
                                    .arg(theScreenRect.left())
                                    .arg(theScreenRect.top())
                                    .arg(theScreenRect.right())
                                    .arg(theScreenRect.bottom());
        qWarning().noquote() << QStringLiteral("   Physical dimensions: %1mm x %2mm")
                                    .arg(thePhysicalSize[0])
                                    .arg(thePhysicalSize[1]);
    }
    qWarning().noquote() << "   Is pressure enabled: " + QLatin1String(thePressureCapable ? "true" : "false");
    qWarning().noquote() << "   Is connected:" << (theConnected ? "yes" : "no");
}
