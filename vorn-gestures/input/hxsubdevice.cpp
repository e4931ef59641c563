#include "vorn-gestures/input/hxsubdevice.h"

#include "vorn-gestures/input/devicetable.h"
#include "vorn-gestures/input/hxdevice.h"
#include "vorn-gestures/input/touchsources.h"
#include "vorn-gestures/input/vornlink.h"
#include "vorn-gestures/output/eventpostingqueue.h"
#include "vorn-gestures/shell/shellpreferences.h"
#include "vorn-gestures/shell/shellpressurecalibration.h"

#include <QtDebug>

#include <atomic>

namespace {
// A pen that sends nothing for this long has left.
constexpr int kProximityTimeoutMs = 100;

std::atomic<int> gNextTouchSource{kFirstDeviceTouchSource};

Vector2D normalisedPosition(const _PointerEvent& record)
{
    return {record._pe._digitiserEvent.x / 65535.0, record._pe._digitiserEvent.y / 65535.0};
}

bool calibratingDevice(const HXDevice* device)
{
    return ShellPressureCalibration::instance().isPressureCalibrationRunning()
        && ShellPressureCalibration::instance().pressureCalibrationDevice() == device->handle();
}
}

HXSubdevice::HXSubdevice(HXDevice* device, bool tablet)
    : QObject(device)
    , theDevice(device)
    , theTablet(tablet)
    , theTouchSourceIndex(gNextTouchSource.fetch_add(1))
{
    theProximityTimer.setSingleShot(true);
    connect(&theProximityTimer, &QTimer::timeout, this, &HXSubdevice::outOfProximityCallback);
    noteTouchSourceDevice(theTouchSourceIndex, device->handle());
    initializeTouchSource(theTouchSourceIndex, device->monitorIndex(), device->screenRect(), device->physicalWidth(),
                          device->physicalHeight());
    if (calibratingDevice(device)) {
        qDebug("Device is calibrating");
        cancelTouchSource(theTouchSourceIndex);
    }
}

HXSubdevice::~HXSubdevice()
{
    removeTouchSource(theTouchSourceIndex);
    forgetTouchSourceDevice(theTouchSourceIndex);
}

Vector2D HXSubdevice::screenPosition() const
{
    return touchSourceScreenPosition(theTouchSourceIndex, thePosition);
}

void HXSubdevice::routeEvent(const _PointerEvent& record, int contact)
{
    if (calibratingDevice(theDevice)) {
        cancelTouchSource(theTouchSourceIndex);
        ShellPressureCalibration::instance().forwardPressureToCalibration(record._pe._digitiserEvent.z);
    }
    if (record._pe._digitiserEvent.digitiserType != _DigitiserTypePen)
        handleTouchEvent(record, contact);
    else if (contact == 0)
        handleStylusEvent(record);
}

void HXSubdevice::handleTouchEvent(const _PointerEvent& record, int n)
{
    const auto& digitiser = record._pe._digitiserEvent;
    const bool tip = digitiser.contactStatus & _DigitiserTip;
    if (theDevice->isIgnored(n)) {
        if (tip && !theContactDown.value(n))
            qDebug() << "Ignoring stylus id" << n;
        theContactDown[n] = tip;
        return;
    }
    const bool wasDown = theContactDown.value(n);
    if (!tip && !wasDown) {
        if (!theReleaseWarned) {
            theReleaseWarned = true;
            qDebug() << "Note: received event for device" << theDevice->name() << "/ stylus index" << n
                     << "indicating a touch is released before receiving an event indicating the touch is down. This "
                        "is the only message concerning this issue that will be printing for this subdevice.";
        }
        return;
    }
    HXStylus stylus;
    stylus.kind = HXStylusKindFinger;
    stylus.position = normalisedPosition(record);
    stylus.screenPosition = {double(digitiser.sx), double(digitiser.sy)};
    stylus.pressure = theDevice->pressureOf(record);
    if (tip && !wasDown) {
        // Made over one of the driver's toolbars: the digitiser records carry no such mark, so the
        // reserved field reads 0.
        theContactFlag[n] = false;
        stylus.state = HXStylusDown;
    } else {
        stylus.state = tip ? HXStylusMoved : HXStylusUp;
    }
    stylus.deviceFlag = theContactFlag.value(n);
    updateTouchSource(n, theTouchSourceIndex, theDevice->interlockReleaseTime(), stylus);
    theContactDown[n] = tip;
}

void HXSubdevice::handleStylusEvent(const _PointerEvent& record)
{
    if (ShellPreferences::instance().isAPIOnly())
        return;
    const quint8 status = record._pe._digitiserEvent.contactStatus;
    const bool tip = status & _DigitiserTip;
    const bool barrel = status & _DigitiserBarrel;
    const bool eraser = status & _DigitiserEraser;
    const bool inRange = status & _DigitiserInRange;
    thePosition = normalisedPosition(record);
    thePressure = theDevice->pressureOf(record);
    if (!inRange && theInProximity) {
        leaveProximity(thePosition);
        return;
    }
    theProximityTimer.start(kProximityTimeoutMs);
    if (inRange && !theInProximity) {
        const int answer = requestTabletControl(theTouchSourceIndex, theDevice->interlockReleaseTime());
        qDebug(eraser ? "Stylus proximity: in proximity (eraser)" : "Stylus proximity: in proximity");
        if (answer != TouchSourceFree) {
            qDebug("(Stylus is locked or disabled)");
        } else {
            theSavedMousePosition = currentMousePosition();
            postTabletProximityEvent(true, eraser, thePosition);
            theProximityPosted = true;
        }
        theInProximity = true;
    }
    if (barrel != theBarrelDown) {
        handleBarrelButton(barrel);
        theBarrelDown = barrel;
    }
    const bool inControl = isTouchSourceInControl(theTouchSourceIndex);
    if (tip == theTipDown) {
        if (inControl && tip)
            postLeftDraggedEvent(true, thePressure, screenPosition());
        else if (inControl && theInProximity)
            postMouseMovedEvent(true, screenPosition());
        return;
    }
    if ((tip && inControl) || (!tip && (inControl || theLeftButtonPosted))) {
        postLeftButtonEvent(tip, true, thePressure, screenPosition());
        theLeftButtonPosted = tip;
    }
    theTipDown = tip;
}

void HXSubdevice::leaveProximity(const Vector2D& position)
{
    qDebug("Stylus proximity: out of proximity");
    theProximityTimer.stop();
    if (!isTouchSourceInControl(theTouchSourceIndex) && !theProximityPosted) {
        theInProximity = false;
        unlockTouchSource(theTouchSourceIndex);
        return;
    }
    if (theProximityPosted) {
        postTabletProximityEvent(false, true, position);
        theProximityPosted = false;
    }
    if (ShellPreferences::instance().getGesturePreference("reset mouse position", HXPrefTypeBool).toBool())
        postMouseMovedEvent(true, theSavedMousePosition);
    theInProximity = false;
    unlockTouchSource(theTouchSourceIndex);
}

void HXSubdevice::handleBarrelButton(bool down)
{
    const bool inControl = isTouchSourceInControl(theTouchSourceIndex);
    if (down && inControl) {
        qDebug("Detected stylus right click");
        postRightButtonEvent(true);
        theRightButtonPosted = true;
    } else if (!down && (inControl || theRightButtonPosted)) {
        postRightButtonEvent(false);
        theRightButtonPosted = false;
    }
}

void HXSubdevice::releasePostedButtons()
{
    if (theRightButtonPosted) {
        postRightButtonEvent(false);
        theRightButtonPosted = false;
    }
    if (theLeftButtonPosted) {
        postLeftButtonEvent(false, true, 0, screenPosition());
        theLeftButtonPosted = false;
    }
}

void HXSubdevice::releaseStylus()
{
    releasePostedButtons();
    if (theInProximity)
        leaveProximity(thePosition);
    cancelTouchSource(theTouchSourceIndex);
}

void HXSubdevice::cancelForCalibration()
{
    if (!isActive())
        return;
    cancelTouchSource(theTouchSourceIndex);
    releasePostedButtons();
    if (theProximityPosted) {
        postTabletProximityEvent(false, true, thePosition);
        theProximityPosted = false;
    }
    theProximityTimer.stop();
}

bool HXSubdevice::isActive() const
{
    for (bool down : theContactDown) {
        if (down)
            return true;
    }
    return theInProximity || theLeftButtonPosted || theRightButtonPosted || theProximityPosted;
}

void HXSubdevice::outOfProximityCallback()
{
    QMutexLocker lock(&vornLinkMutex());
    leaveProximity(thePosition);
}
