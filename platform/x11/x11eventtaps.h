#pragma once

#include "platform/eventtaps.h"

#include <QByteArray>

#include <memory>

// The session's event taps on an X server: X's raw input events (RawInputListener, one thread and
// X connection for all taps of the process, started with the first tap). X lets no client change
// or drop another's events, so a filtering tap is refused; a keystroke recorder takes the keyboard
// instead (grabKeyboard, KeyboardGrab) while it records.
class X11EventTaps : public EventTaps
{
public:
    // Taps of the display (empty: $DISPLAY).
    explicit X11EventTaps(const QByteArray& display = QByteArray());
    ~X11EventTaps() override;

    // Null also without an X server with XInput 2.2. A listener whose server went away is started
    // afresh here, and when a tap is enabled again.
    std::unique_ptr<Tap> createTap(quint64 typeMask, Option option, Callback callback) override;
    bool grabKeyboard(QString* reason) override;
    void releaseKeyboard() override;

private:
    class RawTap;
    struct State;

    std::shared_ptr<State> theState;
};
