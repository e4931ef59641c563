#pragma once

// One row of the end-to-end table: what a user does (the settings a user would choose, the
// touches), and what the user must then see. What was seen is read after the desktop went quiet.

#include "touchscript.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

struct Seen
{
    QStringList recorder;  // what the recorder window got, in order
    QByteArray log;        // what the gestures app wrote meanwhile
    long desktopBefore = -1;
    long desktopAfter = -1;
    long showingDesktop = -1;
    long recorderState = -1; // the recorder window's WM_STATE: 1 normal, 3 iconic (minimised)
    QStringList serverKeys;  // the keys that reached the X server (XInput 2): "down Alt_L", "up Tab"
};

// Empty when what was seen is what the user should see, else what was wrong.
using Verdict = std::function<QString(const Seen&)>;

struct Scenario
{
    QString name;
    QStringList settings;                        // "name=value" global driver settings
    std::function<void(TouchScript&)> touches;
    Verdict verdict;
    int startDesktop = 0;                        // the desktop the row begins on
};

namespace verdicts {
// A click of the button (1 left, 2 middle, 3 right) near the point, and no other press.
Verdict clickAt(int button, const QPointF& at);
// Exactly that many clicks of the button, anywhere, and no other press.
Verdict clicks(int button, int count);
// A press of the button near from and its release near to, with no other press.
Verdict dragged(int button, const QPointF& from, const QPointF& to);
// At least that many wheel steps that way ("up", "down", "left", "right") with the modifiers
// ("none", "control"), none the other way, and no press.
Verdict scrolled(const QString& direction, int atLeast, const QString& modifiers = QStringLiteral("none"));
// The key (a GDK key name) pressed with the modifiers, and no press.
Verdict keyed(const QString& key, const QString& modifiers);
// The key pressed with the modifiers, whatever else came.
Verdict keyedAmong(const QString& key, const QString& modifiers);
// The current desktop moved by delta.
Verdict desktopMoved(int delta);
// Exactly these keys reached the X server ("down Alt_L, down Tab, up Tab, up Alt_L"), whoever
// took them, and no button was pressed.
Verdict keysAtTheServer(const QString& keys);
// The desktop shown (_NET_SHOWING_DESKTOP).
Verdict desktopShown();
// The recorder window, the front application's, minimised by the window manager.
Verdict recorderMinimised();
// Nothing reached the recorder, and the gestures app's log has the text.
Verdict nothingButLogged(const QByteArray& text);
// Both hold.
Verdict allOf(const Verdict& first, const Verdict& second);
}
