#pragma once

// The event types of macOS as the Quartz event services and the HID event system number them: the
// one list behind every record of the suite that carries such a type (a base of those records, so
// that HidMouseEvent::LeftMouseDown and the like name these).
struct MacEventType
{
    enum : int {
        LeftMouseDown = 1,
        LeftMouseUp = 2,
        RightMouseDown = 3,
        RightMouseUp = 4,
        MouseMoved = 5,
        LeftMouseDragged = 6,
        RightMouseDragged = 7,
        KeyDown = 10,
        KeyUp = 11,
        FlagsChanged = 12,
        ScrollWheel = 22,
        TabletPointer = 23,
        TabletProximity = 24,
        OtherMouseDown = 25,
        OtherMouseUp = 26,
        OtherMouseDragged = 27,
        Zoom = 28, // the Accessibility zoom of the HID event system
        Gesture = 29,
        DockControl = 30,
    };

    // The button, move and drag types.
    static constexpr bool isMouse(int type)
    {
        return (type >= LeftMouseDown && type <= RightMouseDragged) || (type >= OtherMouseDown && type <= OtherMouseDragged);
    }
    static constexpr bool isPress(int type)
    {
        return type == LeftMouseDown || type == RightMouseDown || type == OtherMouseDown;
    }
    static constexpr bool isRelease(int type)
    {
        return type == LeftMouseUp || type == RightMouseUp || type == OtherMouseUp;
    }
    static constexpr bool isDrag(int type)
    {
        return type == LeftMouseDragged || type == RightMouseDragged || type == OtherMouseDragged;
    }
    // A move or a drag: the types that carry a motion.
    static constexpr bool isMove(int type) { return type == MouseMoved || isDrag(type); }
    // The button of the type: 0 left (and the moves), 1 right, 2 the other button.
    static constexpr int buttonOf(int type)
    {
        return type == RightMouseDown || type == RightMouseUp || type == RightMouseDragged ? 1
            : type >= OtherMouseDown && type <= OtherMouseDragged                       ? 2
                                                                                          : 0;
    }
};
