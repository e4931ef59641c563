#pragma once

#include "platform/syntheticinput.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QSet>

#include <memory>

class XTestConnection;

// The session poster on an X server: XTEST on the server of the display it was given ($DISPLAY by
// default), connecting on first use. Without one it answers false; a server that went away is
// logged once and asked for again at the next call. Nothing it pressed stays down: the keys and
// buttons still held when it goes are released. Calls are serialised.
class X11SyntheticInput : public SyntheticInput
{
public:
    // X knows wheels only as button clicks. One click scrolls about three lines, which is what
    // this many pixels are worth in a Quartz scroll event; smaller amounts add up until they make
    // a click.
    static constexpr int kPixelsPerWheelStep = 30;
    // Clicks of one scroll event beyond this are dropped, so a runaway amount cannot stall the
    // poster.
    static constexpr int kMaxWheelStepsPerEvent = 100;
    // A magnify gesture is Control and one wheel click per this much magnification (thousandths:
    // 10 %), the rest carried to the next step as with scrolling.
    static constexpr int kMagnificationPerStep = 100;

    explicit X11SyntheticInput(const QByteArray& display = QByteArray());
    ~X11SyntheticInput() override;

    // True when the events reach an X server with XTEST.
    bool isAvailable() override;
    // The click state is not used: X counts clicks itself.
    bool postMouseEvent(const SyntheticMouseEvent& event) override;
    // As X wheel buttons 4 and 5 (wheel 1 up, down) and 6 and 7 (wheel 2 left, right), one click
    // per kPixelsPerWheelStep pixels.
    bool postScrollEvent(const SyntheticScrollEvent& event) override;
    // A key whose keysym the keymap lacks goes through a spare key code bound to it from the
    // press to the release. False, with nothing posted, also for a modifier the keymap lacks.
    bool postKeyEvent(const SyntheticKeyEvent& event) override;
    // Mouse events go as postMouseEvent does (the button of the other-button types from the
    // button-number field); scroll-wheel events scroll by their delta fields (axis 1 vertical,
    // axis 2 horizontal) as pixels. Gesture events take their nearest X form: a magnification as
    // Control and wheel clicks (kMagnificationPerStep), a page swipe right or left as the
    // XF86Back or XF86Forward key, smart zoom as Control+0. Other gestures (rotation, force
    // click, dock swipes, the gesture brackets) and tablet and key events have no counterpart
    // here: they are written to the debug log and answered false.
    bool postQuartzEvent(const QuartzEvent& event) override;
    // Key events press and release the key of their key code through MacKeyTable, with the
    // modifier keys that the last flags-changed event holds down; the special keys
    // (system-defined aux control buttons) press their XF86 keys. Tablet-proximity events have
    // no counterpart here: written to the debug log and answered false.
    bool postHidEvent(const HidSystemEvent& event) override;
    bool warpCursor(const QPointF& position) override;
    QPointF cursorLocation() override;
    quint64 modifierFlags() override;

private:
    XTestConnection* connection();
    bool postMouse(XTestConnection& x, const SyntheticMouseEvent& event);
    bool pressButton(XTestConnection& x, int button, bool press);
    bool postClicks(XTestConnection& x, qint64& remainder, int amount, int perStep, int positiveButton,
                    int negativeButton);
    bool postKeysym(XTestConnection& x, quint32 keysym, bool down);
    bool tapKeysyms(XTestConnection& x, const QList<quint32>& modifiers, quint32 keysym);
    bool postGesture(XTestConnection& x, const QuartzEvent& event);
    bool postHidKey(XTestConnection& x, const HidSystemEvent& event);
    bool setHidModifiers(XTestConnection& x, quint64 flags);
    void releaseHeld(XTestConnection& x);

    const QByteArray theDisplayName;
    mutable QMutex theMutex;
    std::unique_ptr<XTestConnection> theConnection;
    bool theFailureLogged = false;
    qint64 theWheel1Remainder = 0;
    qint64 theWheel2Remainder = 0;
    qint64 theMagnifyRemainder = 0;
    // What is held down now: buttons, keys (with the spare code of a keysym the keymap lacks) and
    // the modifier keys of the HID flags.
    QSet<int> theHeldButtons;
    QSet<quint8> theHeldKeys;
    QHash<quint32, quint8> theSpareCodes;
    quint64 theHidFlags = 0;
};
