#include "platform/x11/syntheticinput.h"

#include "platform/hideventposter.h"
#include "platform/platformservice.h"
#include "platform/x11/mackeytable.h"
#include "platform/x11/quartzeventtap.h"
#include "platform/x11/xtestconnection.h"

#include <QLoggingCategory>
#include <QPoint>
#include <QtMath>

#include <algorithm>
#include <cstdlib>
#include <unistd.h>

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

// Presses the modifier keys, posts the key, and releases the modifiers again, so no modifier
// stays down after the event whatever the caller posts next.
bool postKeyWithModifiers(XTestConnection& x, quint8 keycode, bool down, const QList<quint8>& modifiers)
{
    bool ok = true;
    for (quint8 modifier : modifiers)
        ok = x.key(modifier, true) && ok;
    ok = x.key(keycode, down) && ok;
    for (auto it = modifiers.crbegin(); it != modifiers.crend(); ++it)
        ok = x.key(*it, false) && ok;
    return ok;
}
}

SyntheticInput::SyntheticInput(const QByteArray& display)
    : theDisplayName(display)
{
}

SyntheticInput::~SyntheticInput() = default;

XTestConnection* SyntheticInput::connection()
{
    if (!theConnectTried) {
        theConnectTried = true;
        QString reason;
        theConnection = XTestConnection::open(theDisplayName, &reason);
        if (!theConnection)
            qCWarning(lcSyntheticInput, "No X server for input, events are only recorded: %s", qPrintable(reason));
    }
    if (theConnection && !theConnection->alive())
        return nullptr;
    return theConnection.get();
}

bool SyntheticInput::isAvailable()
{
    QMutexLocker lock(&theMutex);
    return connection() != nullptr;
}

bool SyntheticInput::postMouse(XTestConnection& x, const SyntheticMouseEvent& event)
{
    const MouseAction action = actionOf(event);
    if (!action.known || !x.motion(pixelOf(event.position)))
        return false;
    return action.xButton == 0 || x.button(action.xButton, action.press);
}

bool SyntheticInput::postMouseEvent(const SyntheticMouseEvent& event)
{
    record(SyntheticEvent(event));
    QMutexLocker lock(&theMutex);
    XTestConnection* x = connection();
    return x && postMouse(*x, event);
}

QuartzEvent SyntheticInput::stamped(const QuartzEvent& event)
{
    QuartzEvent posted = event;
    posted.setIntegerField(QuartzEvent::EventSourceUnixProcessID, getpid());
    return posted;
}

bool SyntheticInput::postQuartzEvent(const QuartzEvent& event)
{
    const QuartzEvent posted = stamped(event);
    record(SyntheticEvent(posted));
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
        return x && postClicks(*x, theWheel1Remainder, axis1, WheelUp, WheelDown)
            && postClicks(*x, theWheel2Remainder, axis2, WheelLeft, WheelRight);
    }
    qCDebug(lcSyntheticInput, "Quartz event of type %d: not available here", posted.type);
    return false;
}

bool SyntheticInput::postHidEvent(const HidSystemEvent& event)
{
    record(SyntheticEvent(event));
    if (!event.isMouseEvent()) {
        qCDebug(lcSyntheticInput, "HID event of type %d: not available here", event.type);
        return false;
    }
    HidMouseEvent mouse;
    mouse.type = event.type;
    mouse.x = event.x;
    mouse.y = event.y;
    mouse.setsPosition = (event.options & HidSystemEvent::SetCursorPosition) != 0;
    return HidEventPoster::instance().postMouseEvent(mouse);
}

bool SyntheticInput::postClicks(XTestConnection& x, qint64& remainder, int pixels, int positiveButton,
                                int negativeButton)
{
    // A turn the other way starts afresh instead of first paying back what was left over.
    if ((remainder > 0 && pixels < 0) || (remainder < 0 && pixels > 0))
        remainder = 0;
    remainder += pixels;
    const qint64 steps = remainder / kPixelsPerWheelStep;
    remainder -= steps * kPixelsPerWheelStep;
    const int button = steps > 0 ? positiveButton : negativeButton;
    const qint64 clicks = std::min<qint64>(std::abs(steps), kMaxWheelStepsPerEvent);
    bool ok = true;
    for (qint64 i = 0; i < clicks && ok; ++i)
        ok = x.button(button, true) && x.button(button, false);
    return ok;
}

bool SyntheticInput::postScrollEvent(const SyntheticScrollEvent& event)
{
    record(SyntheticEvent(event));
    QMutexLocker lock(&theMutex);
    XTestConnection* x = connection();
    if (!x)
        return false;
    const bool vertical = postClicks(*x, theWheel1Remainder, event.wheel1, WheelUp, WheelDown);
    const bool horizontal = postClicks(*x, theWheel2Remainder, event.wheel2, WheelLeft, WheelRight);
    return vertical && horizontal;
}

bool SyntheticInput::postKeyEvent(const SyntheticKeyEvent& event)
{
    record(SyntheticEvent(event));
    QMutexLocker lock(&theMutex);
    XTestConnection* x = connection();
    if (!x)
        return false;
    const quint32 keysym = MacKeyTable::keysym(event.keyCode);
    const quint8 keycode = x->keycode(keysym);
    if (keycode == 0) {
        qCDebug(lcSyntheticInput, "key code %d has no key here", int(event.keyCode));
        return false;
    }
    QList<quint8> modifiers;
    for (quint32 modifier : MacKeyTable::modifierKeysyms(event.flags)) {
        const quint8 code = x->keycode(modifier);
        if (code == 0)
            return false;
        // A modifier key posted with its own flag is the key itself.
        if (code != keycode)
            modifiers.append(code);
    }
    return postKeyWithModifiers(*x, keycode, event.down, modifiers);
}

bool SyntheticInput::warpCursor(const QPointF& position)
{
    record(SyntheticEvent::warpTo(position));
    QMutexLocker lock(&theMutex);
    XTestConnection* x = connection();
    return x && x->warp(pixelOf(position));
}

QPointF SyntheticInput::cursorLocation()
{
    QMutexLocker lock(&theMutex);
    XTestConnection* x = connection();
    QPoint position;
    if (x && x->pointer(&position))
        return position;
    return theLastLocation;
}

quint64 SyntheticInput::modifierFlags()
{
    QMutexLocker lock(&theMutex);
    XTestConnection* x = connection();
    QPoint position;
    unsigned mask = 0;
    if (!x || !x->pointer(&position, &mask))
        return 0;
    quint64 flags = 0;
    for (MacKeyTable::Flag flag : {MacKeyTable::Shift, MacKeyTable::Control, MacKeyTable::Option, MacKeyTable::Command}) {
        const unsigned bit = x->modifierMaskOf(MacKeyTable::modifierKeysyms(flag).value(0));
        if (bit && (mask & bit))
            flags |= flag;
    }
    return flags;
}

void SyntheticInput::record(const SyntheticEvent& event)
{
    theRecorder.record(event);
    QPointF location;
    switch (event.kind) {
    case SyntheticEvent::Mouse: location = event.mouse.position; break;
    case SyntheticEvent::Warp: location = event.warp; break;
    case SyntheticEvent::Quartz:
        if (!event.quartz.isMouseEvent())
            return;
        location = event.quartz.location;
        break;
    case SyntheticEvent::Hid:
        if (!event.hid.isMouseEvent() || !(event.hid.options & HidSystemEvent::SetCursorPosition))
            return;
        location = QPointF(event.hid.x, event.hid.y);
        break;
    default: return;
    }
    QMutexLocker lock(&theMutex);
    theLastLocation = location;
}

QPointF SyntheticInput::lastPostedLocation() const
{
    QMutexLocker lock(&theMutex);
    return theLastLocation;
}

QList<SyntheticEvent> SyntheticInput::posted() const
{
    return theRecorder.events();
}

void SyntheticInput::clearPosted()
{
    theRecorder.clear();
}

SyntheticInput& SyntheticInput::instance()
{
    return PlatformService<SyntheticInput>::get();
}

void SyntheticInput::setInstance(SyntheticInput* fake)
{
    PlatformService<SyntheticInput>::set(fake);
}
