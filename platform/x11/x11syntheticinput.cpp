#include "platform/x11/x11syntheticinput.h"

#include "platform/mackeytable.h"
#include "platform/quartzeventtap.h"
#include "platform/x11/modifiermasks.h"
#include "platform/x11/xtestconnection.h"

#include <QLoggingCategory>
#include <QPoint>
#include <QtMath>

#include <algorithm>
#include <cstdlib>
#include <unistd.h>

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

namespace {
Q_LOGGING_CATEGORY(lcSyntheticInput, "vorn.platform.syntheticinput", QtWarningMsg)

enum WheelButton { WheelUp = 4, WheelDown = 5, WheelLeft = 6, WheelRight = 7 };

// Quartz positions are doubles; a coordinate that is no number becomes 0, and one beyond int
// is kept within it (the connection clamps it further to the protocol's range).
int pixelOf(qreal coordinate)
{
    if (!qIsFinite(coordinate))
        return 0;
    return qRound(std::clamp<qreal>(coordinate, -1e9, 1e9));
}

QPoint pixelOf(const QPointF& position)
{
    return QPoint(pixelOf(position.x()), pixelOf(position.y()));
}

// The X button of a Quartz button number: X puts the middle button between left and right, and
// the further buttons after the four wheel buttons.
int xButtonOf(int quartzButton)
{
    switch (quartzButton) {
    case 0: return 1;
    case 1: return 3;
    case 2: return 2;
    default: return quartzButton > 2 ? quartzButton + 5 : 0;
    }
}

struct MouseAction
{
    int xButton = 0; // 0: a move only
    bool press = false;
    bool known = true;
};

MouseAction otherButton(int quartzButton, bool press)
{
    const int button = xButtonOf(quartzButton);
    return button ? MouseAction{button, press} : MouseAction{0, false, false};
}

MouseAction actionOf(const SyntheticMouseEvent& event)
{
    using E = SyntheticMouseEvent;
    switch (event.type) {
    case E::LeftMouseDown: return {1, true};
    case E::LeftMouseUp: return {1, false};
    case E::RightMouseDown: return {3, true};
    case E::RightMouseUp: return {3, false};
    case E::OtherMouseDown: return otherButton(event.button, true);
    case E::OtherMouseUp: return otherButton(event.button, false);
    case E::MouseMoved:
    case E::LeftMouseDragged:
    case E::RightMouseDragged:
    case E::OtherMouseDragged: return {};
    default: return {0, false, false};
    }
}

// A turn the other way starts afresh instead of first paying back what was left over; the whole
// steps of the sum are taken out of it.
qint64 stepsOf(qint64& remainder, qint64 amount, int perStep)
{
    if ((remainder > 0 && amount < 0) || (remainder < 0 && amount > 0))
        remainder = 0;
    remainder += amount;
    const qint64 steps = remainder / perStep;
    remainder -= steps * perStep;
    return steps;
}

// Magnifications are fractions: 0.1 is 10 % larger, counted in thousandths.
qint64 thousandthsOf(double value)
{
    if (!qIsFinite(value))
        return 0;
    return qRound64(std::clamp(value, -1e6, 1e6) * 1000);
}
}

X11SyntheticInput::X11SyntheticInput(const QByteArray& display)
    : theDisplayName(display)
{
}

X11SyntheticInput::~X11SyntheticInput()
{
    QMutexLocker lock(&theMutex);
    if (theConnection && theConnection->alive())
        releaseHeld(*theConnection);
}

XTestConnection* X11SyntheticInput::connection()
{
    if (theConnection && !theConnection->alive()) {
        qCWarning(lcSyntheticInput, "The X server for input went away, events are dropped until it is back");
        theFailureLogged = true;
        theConnection.reset();
        // What was held went with the server.
        theHeldButtons.clear();
        theHeldKeys.clear();
        theSpareCodes.clear();
        theHidFlags = 0;
    }
    if (!theConnection) {
        QString reason;
        theConnection = XTestConnection::open(theDisplayName, &reason);
        if (!theConnection && !theFailureLogged)
            qCWarning(lcSyntheticInput, "No X server for input, events are dropped: %s", qPrintable(reason));
        theFailureLogged = !theConnection;
    }
    return theConnection.get();
}

bool X11SyntheticInput::isAvailable()
{
    QMutexLocker lock(&theMutex);
    return connection() != nullptr;
}

bool X11SyntheticInput::pressButton(XTestConnection& x, int button, bool press)
{
    if (!x.button(button, press))
        return false;
    if (press)
        theHeldButtons.insert(button);
    else
        theHeldButtons.remove(button);
    return true;
}

bool X11SyntheticInput::postMouse(XTestConnection& x, const SyntheticMouseEvent& event)
{
    const MouseAction action = actionOf(event);
    if (!action.known || !x.motion(pixelOf(event.position)))
        return false;
    return action.xButton == 0 || pressButton(x, action.xButton, action.press);
}

bool X11SyntheticInput::postMouseEvent(const SyntheticMouseEvent& event)
{
    followLocation(SyntheticEvent(event));
    QMutexLocker lock(&theMutex);
    XTestConnection* x = connection();
    return x && postMouse(*x, event);
}

bool X11SyntheticInput::postQuartzEvent(const QuartzEvent& event)
{
    const QuartzEvent posted = stamped(event);
    followLocation(SyntheticEvent(posted));
    if (posted.isMouseEvent()) {
        SyntheticMouseEvent mouse;
        mouse.type = posted.type;
        mouse.position = posted.location;
        mouse.button = posted.button();
        mouse.clickState = posted.integerField(QuartzEvent::MouseEventClickState);
        QPointF landing = posted.location;
        {
            QMutexLocker lock(&theMutex);
            XTestConnection* x = connection();
            if (!x || !postMouse(*x, mouse))
                return false;
            QPoint pointer;
            if (x->pointer(&pointer))
                landing = pointer;
        }
        QuartzEventTap::dispatchPosted(posted, landing);
        return true;
    }
    if (posted.type == QuartzEvent::ScrollWheel) {
        QMutexLocker lock(&theMutex);
        XTestConnection* x = connection();
        const int axis1 = int(posted.integerField(QuartzEvent::ScrollWheelEventDeltaAxis1));
        const int axis2 = int(posted.integerField(QuartzEvent::ScrollWheelEventDeltaAxis2));
        return x && postClicks(*x, theWheel1Remainder, axis1, kPixelsPerWheelStep, WheelUp, WheelDown)
            && postClicks(*x, theWheel2Remainder, axis2, kPixelsPerWheelStep, WheelLeft, WheelRight);
    }
    if (posted.type == QuartzEvent::Gesture) {
        QMutexLocker lock(&theMutex);
        XTestConnection* x = connection();
        return x && postGesture(*x, posted);
    }
    qCDebug(lcSyntheticInput, "Quartz event of type %d: not available here", posted.type);
    return false;
}

bool X11SyntheticInput::postGesture(XTestConnection& x, const QuartzEvent& event)
{
    const qint64 kind = event.integerField(QuartzEvent::GestureHidType);
    switch (kind) {
    case QuartzEvent::GestureZoom: {
        const qint64 steps = stepsOf(theMagnifyRemainder, thousandthsOf(event.doubleField(QuartzEvent::GestureZoomValue)),
                                     kMagnificationPerStep);
        if (steps == 0)
            return true; // carried to the next step
        const int button = steps > 0 ? WheelUp : WheelDown;
        const qint64 clicks = std::min<qint64>(std::abs(steps), kMaxWheelStepsPerEvent);
        // Control and the wheel: the zoom of browsers, viewers and editors.
        bool ok = postKeysym(x, XK_Control_L, true);
        for (qint64 i = 0; i < clicks && ok; ++i)
            ok = x.button(button, true) && x.button(button, false);
        return postKeysym(x, XK_Control_L, false) && ok;
    }
    case QuartzEvent::GestureNavigationSwipe: {
        const qint64 direction = event.integerField(QuartzEvent::GestureSwipeDirection);
        // Fingers to the right turn back a page, as on a trackpad.
        if (direction == QuartzEvent::SwipeRight)
            return tapKeysyms(x, {}, XF86XK_Back);
        if (direction == QuartzEvent::SwipeLeft)
            return tapKeysyms(x, {}, XF86XK_Forward);
        return false;
    }
    case QuartzEvent::GestureZoomToggle:
        return tapKeysyms(x, {XK_Control_L}, XK_0);
    default:
        qCDebug(lcSyntheticInput, "gesture event of kind %lld: X has no counterpart", kind);
        return false;
    }
}

bool X11SyntheticInput::postHidEvent(const HidSystemEvent& event)
{
    followLocation(SyntheticEvent(event));
    if (event.isMouseEvent())
        return postHidMouse(event);
    const bool key = event.type == HidSystemEvent::KeyDown || event.type == HidSystemEvent::KeyUp
        || event.type == HidSystemEvent::FlagsChanged
        || (event.type == HidSystemEvent::SystemDefined && event.data.subType == HidSystemEvent::kAuxControlButtons);
    if (!key) {
        qCDebug(lcSyntheticInput, "HID event of type %d: not available here", event.type);
        return false;
    }
    QMutexLocker lock(&theMutex);
    XTestConnection* x = connection();
    return x && postHidKey(*x, event);
}

bool X11SyntheticInput::postHidKey(XTestConnection& x, const HidSystemEvent& event)
{
    if (event.type == HidSystemEvent::FlagsChanged)
        return setHidModifiers(x, event.flags);
    if (event.type == HidSystemEvent::SystemDefined) {
        const int keyType = (event.data.misc0 >> 16) & 0xFF;
        const int state = (event.data.misc0 >> 8) & 0xFF;
        const quint32 keysym = MacKeyTable::auxKeysym(keyType);
        if (keysym == 0 || (state != HidSystemEvent::kAuxKeyDown && state != HidSystemEvent::kAuxKeyUp)) {
            qCDebug(lcSyntheticInput, "special key %d (state %d) has no key here", keyType, state);
            return false;
        }
        return postKeysym(x, keysym, state == HidSystemEvent::kAuxKeyDown);
    }
    const quint32 keysym = MacKeyTable::keysym(event.data.keyCode);
    if (keysym == 0) {
        qCDebug(lcSyntheticInput, "key code %d has no key here", int(event.data.keyCode));
        return false;
    }
    return postKeysym(x, keysym, event.type == HidSystemEvent::KeyDown);
}

// The modifier keys of the flags go down, those of the flags no longer set go up.
bool X11SyntheticInput::setHidModifiers(XTestConnection& x, quint64 flags)
{
    bool ok = true;
    for (MacKeyTable::Flag flag : {MacKeyTable::Shift, MacKeyTable::Control, MacKeyTable::Option, MacKeyTable::Command}) {
        const bool want = flags & flag;
        if (want == bool(theHidFlags & flag))
            continue;
        if (postKeysym(x, MacKeyTable::modifierKeysyms(flag).value(0), want)) {
            theHidFlags = want ? theHidFlags | flag : theHidFlags & ~quint64(flag);
        } else {
            ok = false;
        }
    }
    return ok;
}

bool X11SyntheticInput::postKeysym(XTestConnection& x, quint32 keysym, bool down)
{
    quint8 code = theSpareCodes.value(keysym);
    if (code == 0)
        code = x.keycode(keysym);
    if (code == 0 && down) {
        code = x.bindSpare(keysym);
        if (code != 0)
            theSpareCodes.insert(keysym, code);
    }
    if (code == 0) {
        qCDebug(lcSyntheticInput, "keysym 0x%x has no key and no spare code here", keysym);
        return false;
    }
    const bool ok = x.key(code, down);
    if (down) {
        theHeldKeys.insert(code);
        return ok;
    }
    theHeldKeys.remove(code);
    if (theSpareCodes.value(keysym) == code) {
        theSpareCodes.remove(keysym);
        x.unbind(code);
    }
    return ok;
}

// Presses the modifier keys, taps the key, and releases the modifiers again.
bool X11SyntheticInput::tapKeysyms(XTestConnection& x, const QList<quint32>& modifiers, quint32 keysym)
{
    bool ok = true;
    for (quint32 modifier : modifiers)
        ok = postKeysym(x, modifier, true) && ok;
    ok = postKeysym(x, keysym, true) && ok;
    ok = postKeysym(x, keysym, false) && ok;
    for (auto it = modifiers.crbegin(); it != modifiers.crend(); ++it)
        ok = postKeysym(x, *it, false) && ok;
    return ok;
}

void X11SyntheticInput::releaseHeld(XTestConnection& x)
{
    for (int button : QSet<int>(theHeldButtons))
        pressButton(x, button, false);
    for (quint8 code : QSet<quint8>(theHeldKeys))
        x.key(code, false);
    theHeldKeys.clear();
    for (quint8 code : qAsConst(theSpareCodes))
        x.unbind(code);
    theSpareCodes.clear();
    theHidFlags = 0;
}

bool X11SyntheticInput::postClicks(XTestConnection& x, qint64& remainder, int amount, int perStep, int positiveButton,
                                int negativeButton)
{
    const qint64 steps = stepsOf(remainder, amount, perStep);
    const int button = steps > 0 ? positiveButton : negativeButton;
    const qint64 clicks = std::min<qint64>(std::abs(steps), kMaxWheelStepsPerEvent);
    bool ok = true;
    for (qint64 i = 0; i < clicks && ok; ++i)
        ok = x.button(button, true) && x.button(button, false);
    return ok;
}

bool X11SyntheticInput::postScrollEvent(const SyntheticScrollEvent& event)
{
    QMutexLocker lock(&theMutex);
    XTestConnection* x = connection();
    if (!x)
        return false;
    const bool vertical = postClicks(*x, theWheel1Remainder, event.wheel1, kPixelsPerWheelStep, WheelUp, WheelDown);
    const bool horizontal = postClicks(*x, theWheel2Remainder, event.wheel2, kPixelsPerWheelStep, WheelLeft, WheelRight);
    return vertical && horizontal;
}

bool X11SyntheticInput::postKeyEvent(const SyntheticKeyEvent& event)
{
    QMutexLocker lock(&theMutex);
    XTestConnection* x = connection();
    if (!x)
        return false;
    const quint32 keysym = MacKeyTable::keysym(event.keyCode);
    if (keysym == 0) {
        qCDebug(lcSyntheticInput, "key code %d has no key here", int(event.keyCode));
        return false;
    }
    QList<quint32> modifiers;
    for (quint32 modifier : MacKeyTable::modifierKeysyms(event.flags)) {
        if (x->keycode(modifier) == 0)
            return false;
        // A modifier key posted with its own flag is the key itself.
        if (modifier != keysym)
            modifiers.append(modifier);
    }
    // The modifiers are held around the press and around the release alike, so none stays down
    // after the event whatever the caller posts next.
    bool ok = true;
    for (quint32 modifier : modifiers)
        ok = postKeysym(*x, modifier, true) && ok;
    ok = postKeysym(*x, keysym, event.down) && ok;
    for (auto it = modifiers.crbegin(); it != modifiers.crend(); ++it)
        ok = postKeysym(*x, *it, false) && ok;
    return ok;
}

bool X11SyntheticInput::warpCursor(const QPointF& position)
{
    followLocation(SyntheticEvent::warpTo(position));
    QMutexLocker lock(&theMutex);
    XTestConnection* x = connection();
    return x && x->warp(pixelOf(position));
}

QPointF X11SyntheticInput::cursorLocation()
{
    QMutexLocker lock(&theMutex);
    XTestConnection* x = connection();
    QPoint position;
    if (x && x->pointer(&position))
        return position;
    return lastPostedLocation();
}

quint64 X11SyntheticInput::modifierFlags()
{
    QMutexLocker lock(&theMutex);
    XTestConnection* x = connection();
    QPoint position;
    unsigned mask = 0;
    if (!x || !x->pointer(&position, &mask))
        return 0;
    return ModifierMasks::read(x->display()).flagsOf(mask);
}

