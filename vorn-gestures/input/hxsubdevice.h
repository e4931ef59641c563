#pragma once

#include "vorn-gestures/recognition/vector2d.h"
#include "vornpointerevent.h"

#include <QMap>
#include <QObject>
#include <QTimer>

class HXDevice;

// One source of contacts of a device (a report and interface, fingers or a pen) with its touch
// source. Finger records become contacts of the touch source; pen records become proximity,
// button, move and drag records of the event-posting queue. A child of its device, in the
// receiving thread; the link mutex guards it.
class HXSubdevice : public QObject
{
    Q_OBJECT
public:
    HXSubdevice(HXDevice* device, bool tablet);
    // Removes its touch source.
    ~HXSubdevice() override;

    int touchSourceIndex() const { return theTouchSourceIndex; }
    bool isTablet() const { return theTablet; }

    void routeEvent(const _PointerEvent& record, int contact);
    // Lets go of every button and the proximity, and cancels the touch source.
    void releaseStylus();
    // A pressure calibration of the device starts: the touch source is cancelled and what was
    // posted is let go.
    void cancelForCalibration();
    // Some contact is down, or the pen is near or has something posted.
    bool isActive() const;

public slots:
    // 100 ms without a pen record: the pen has left.
    void outOfProximityCallback();

private:
    void handleTouchEvent(const _PointerEvent& record, int contact);
    void handleStylusEvent(const _PointerEvent& record);
    void leaveProximity(const Vector2D& position);
    void handleBarrelButton(bool down);
    void releasePostedButtons();
    Vector2D screenPosition() const;

    HXDevice* const theDevice;
    const bool theTablet;
    const int theTouchSourceIndex;
    QMap<int, bool> theContactDown;
    QMap<int, bool> theContactFlag;
    bool theInProximity = false;
    Vector2D theSavedMousePosition;
    bool theTipDown = false;
    bool theBarrelDown = false;
    Vector2D thePosition;
    double thePressure = -1;
    bool theLeftButtonPosted = false;
    bool theRightButtonPosted = false;
    bool theProximityPosted = false;
    QTimer theProximityTimer;
    bool theReleaseWarned = false;
};
