#pragma once

// Taps on the Keyboard Viewer's modifier keys latch the modifier: the manager presses it with a
// flags-changed event and keeps it pressed until the same key is tapped again, an ordinary key
// was tapped (20 ms later, after that key's own press) or the viewer goes away. It lives on the
// thread that first asks for it (the event-posting thread); no lock is taken.

#include "vorn-gestures/shell/shellkeyboards.h"

#include <QObject>
#include <QPoint>

class KeyboardViewerManager;

class TappableKeyboardViewerManager : public QObject
{
    Q_OBJECT
public:
    static TappableKeyboardViewerManager& instance();
    // Tests make their own over their own viewer manager; the app uses instance().
    explicit TappableKeyboardViewerManager(KeyboardViewerManager& viewer);

    KeyboardViewerTapResult handleTap(const QPoint& point);
    // The modifier bits (Quartz event flags) pressed here and not released yet.
    quint64 latchedModifiers() const { return theLatchedModifiers; }

    int releaseDelayMs = 20;

public slots:
    void releaseAllPressedModifiers();

private:
    KeyboardViewerTapResult classifyKeyboardViewerTap(const QPoint& point);
    void toggleLatchedModifier(KeyboardViewerTapResult result);

    quint64 theLatchedModifiers = 0;
};
