#pragma once

// Readable text of a recorded keystroke, as it is stored: the modifier words "Command ",
// "Control ", "Option ", "Shift " in that order, then the key's name. Key codes are macOS virtual key codes and flags
// Quartz event flags (MacKeyTable); a key without a name is shown as its character in the current
// keyboard layout (InputSources), in upper case. A Qt key event's Mac code comes from the keysym
// of its key without modifiers.

#include <QString>
#include <QtGlobal>

class QKeyEvent;

QString keystrokeTextFromKeyEvent(const QKeyEvent* event);
// The Quartz flags of the event's modifiers, with the numeric-pad bit 0x200000 for the keypad.
quint64 cgEventFlagsFromKeyEvent(const QKeyEvent* event);
QString keystrokeTextFromKeyCode(quint64 keyCode, quint64 flags);
// The Mac key code of a Qt key event's key; -1 when the table does not know its keysym.
int macKeyCodeFromKeyEvent(const QKeyEvent* event);
// The stored text as shown: its leading modifier words become the keys they post here ("Command K"
// is shown "Ctrl K", Control is Super and Option Alt); the rest as it is.
QString keystrokeDisplayText(const QString& text);
