#pragma once

#include "platform/maceventtype.h"

#include <QtGlobal>

// The event data of an event for the HID event system (the system's NXEventData record, zero
// unless set): the members the apps write, by their system names.
struct HidSystemEventData
{
    quint16 keyCode = 0;      // key.keyCode
    quint8 pressure = 0;      // mouse.pressure, 0..255
    quint8 buttonNumber = 0;  // mouse.buttonNumber
    quint8 subType = 0;       // mouse.subType: 1 a tablet point; compound.subType of a system-defined event
    qint32 dx = 0;            // mouseMove.dx
    qint32 dy = 0;            // mouseMove.dy
    qint32 tabletX = 0;       // mouse.tablet.point.x
    qint32 tabletY = 0;       // mouse.tablet.point.y
    quint16 tabletButtons = 0;  // mouse.tablet.point.buttons
    quint16 tabletPressure = 0; // mouse.tablet.point.pressure, 0..65535
    quint16 capabilityMask = 0; // proximity.capabilityMask
    quint8 pointerType = 0;     // proximity.pointerType: 1 pen, 3 eraser
    bool enterProximity = false; // proximity.enterProximity
    // compound.misc.L[0] of a system-defined event: an aux control button's key type << 16 | its
    // state << 8 (kAuxKeyDown, kAuxKeyUp).
    qint32 misc0 = 0;
    // The zoom form (type 28), from the zoom's steps: steps / 10 at offset 0 (16 bits), steps ×
    // 6554 at 8 and the steps at 20 of the 48 bytes.
    qint16 zoomTenths = 0;
    qint32 zoomFixed = 0;
    qint32 zoomSteps = 0;

    bool operator==(const HidSystemEventData& other) const
    {
        return keyCode == other.keyCode && pressure == other.pressure && buttonNumber == other.buttonNumber
            && subType == other.subType && dx == other.dx && dy == other.dy && tabletX == other.tabletX
            && tabletY == other.tabletY && tabletButtons == other.tabletButtons
            && tabletPressure == other.tabletPressure && capabilityMask == other.capabilityMask
            && pointerType == other.pointerType && enterProximity == other.enterProximity && misc0 == other.misc0
            && zoomTenths == other.zoomTenths && zoomFixed == other.zoomFixed && zoomSteps == other.zoomSteps;
    }
};

// One event for the HID event system, as IOHIDPostEvent takes it: type, location (16-bit x and y),
// event data, modifier flags and options.
struct HidSystemEvent : MacEventType
{
    enum Option : quint32 {
        SetGlobalEventFlags = 1, // kIOHIDSetGlobalEventFlags
        SetCursorPosition = 2,   // kIOHIDSetCursorPosition
    };
    // The event-data version every post names.
    static constexpr int kEventDataVersion = 2;
    // The HID system's special keys (sound, brightness, media, eject) come as system-defined
    // events of this subtype, with the key type (NX_KEYTYPE_...) and its state in misc0.
    static constexpr int SystemDefined = 14;
    static constexpr quint8 kAuxControlButtons = 8;
    static constexpr int kAuxKeyDown = 0x0A;
    static constexpr int kAuxKeyUp = 0x0B;

    int type = MouseMoved; // of MacEventType
    qint16 x = 0;
    qint16 y = 0;
    HidSystemEventData data;
    quint32 flags = 0;
    quint32 options = 0;

    bool isMouseEvent() const { return isMouse(type); }

    bool operator==(const HidSystemEvent& other) const
    {
        return type == other.type && x == other.x && y == other.y && data == other.data && flags == other.flags
            && options == other.options;
    }
};
