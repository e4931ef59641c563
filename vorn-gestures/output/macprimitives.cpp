#include "vorn-gestures/output/macprimitives.h"

#include "platform/hideventposter.h"
#include "platform/desktopactions.h"
#include "platform/syntheticinput.h"

#include <QtDebug>

const MacPrimitives::WindowButton MacPrimitives::kCloseButton{
    DesktopActions::CloseWindow, QStringLiteral("AXCloseButton"), QStringLiteral("AXCloseButton"), QString(), QVariant()};
const MacPrimitives::WindowButton MacPrimitives::kMinimiseButton{
    DesktopActions::MinimiseWindow, QStringLiteral("AXMinimizeButton"), QStringLiteral("AXMinimizeButton"),
    QStringLiteral("AXMinimized"), true};
const MacPrimitives::WindowButton MacPrimitives::kZoomButton{
    DesktopActions::ZoomWindow, QStringLiteral("AXZoomButton"), QStringLiteral("AXZoomButton"), QString(), QVariant()};

MacPrimitives::MacPrimitives() = default;

MacPrimitives& MacPrimitives::instance()
{
    static MacPrimitives primitives;
    return primitives;
}

bool MacPrimitives::get_event_driver()
{
    QMutexLocker lock(&theMutex);
    if (theDriverOpen)
        return true;
    theDriverOpen = HidEventPoster::instance().open();
    if (!theDriverOpen)
        qWarning().nospace() << "get_event_driver() error: no uinput virtual pointer. Will not be able to post mouse "
                                "events through it!";
    return theDriverOpen;
}

void MacPrimitives::postHidEvent(int type, qint16 x, qint16 y, quint32 flags, quint32 options, quint16 keyCode)
{
    get_event_driver();
    HidSystemEvent event;
    event.type = type;
    event.x = x;
    event.y = y;
    event.data.keyCode = keyCode;
    event.flags = flags;
    event.options = options;
    SyntheticInput::instance().postHidEvent(event);
}

void MacPrimitives::postFlagsChangedEvent(quint32 flags)
{
    postHidEvent(HidSystemEvent::FlagsChanged, 0, 0, flags, HidSystemEvent::SetGlobalEventFlags);
}

void MacPrimitives::postSymbolicHotKey(int keyCode, quint32 flags)
{
    postKeystroke(quint16(keyCode), flags & kHotKeyModifierMask);
}

void MacPrimitives::postKeystroke(quint16 key, quint32 modifiers)
{
    postHidEvent(HidSystemEvent::FlagsChanged, 0, 0, modifiers, HidSystemEvent::SetGlobalEventFlags, key);
    postHidEvent(HidSystemEvent::KeyDown, 0, 0, 0, 0, key);
    postHidEvent(HidSystemEvent::KeyUp, 0, 0, 0, 0, key);
    postHidEvent(HidSystemEvent::FlagsChanged, 0, 0, 0, HidSystemEvent::SetGlobalEventFlags, key);
}

void MacPrimitives::postIOHIDTabletProximityEvent(bool entering, int x, int y, bool eraser)
{
    get_event_driver();
    HidSystemEvent event;
    event.type = HidSystemEvent::TabletProximity;
    event.x = qint16(x);
    event.y = qint16(y);
    event.data.capabilityMask = 0x440; // buttons and pressure
    event.data.pointerType = eraser ? 3 : 1;
    event.data.enterProximity = entering;
    if (!SyntheticInput::instance().postHidEvent(event))
        qWarning() << "Warning: Failed to post the tablet proximity event: this host's HID event stream takes mouse "
                      "events only";
}
