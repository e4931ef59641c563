#pragma once

// Posts digitiser records into the system as left-button mouse events through the platform's
// HidEventPoster: a button event when any status bit changed (down while the tip touches, up
// otherwise), then a drag while the tip touches or a move. The routing step of the touch
// epilogue decides which records come here. The poster is told the desktop of the monitor layout,
// over which the window system stretches its device. A singleton on the primary thread.

#include "api/include/vornpointerevent.h"

#include "evk/evkcommon/evksql.h"

#include <QObject>

class OSXTouch : public QObject, public EVKSql
{
    Q_OBJECT
public:
    // Opens the HID event service and reads osxtouch.classic; a failed open is logged, and every
    // post then only reaches the service's recorder. Tests make their own.
    OSXTouch();

    static OSXTouch* Instance();

    void PostTouchEvent(const _PointerEvent& record);

    // The delay before each button event in the classic mode; tests shorten it.
    int classicDelayMs = 70;
    bool classic = false;
    // The tip bit of the last posted record.
    bool buttonDown = false;
    // The HID event service reaches the system.
    bool opened = false;

private:
    void Post(int type, qint16 x, qint16 y);
    void FollowDesktop();

    QString theMetrics;
    QString theMonitorCount;
};
