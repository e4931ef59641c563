#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// The suite's one table of macOS virtual key codes (the ANSI layout's key positions, as Quartz key
// events and the stored keystroke preferences carry them) and of the Quartz modifier flags, with
// the X keysym each stands for on Linux.
//
// Modifiers follow Qt's reading of them, so a keystroke recorded from a Qt key event posts the
// same keys again: Command is the shortcut key, Control on Linux; Control is the Meta (Super) key.
class MacKeyTable
{
public:
    enum Flag : quint64 {
        Shift = 0x20000,
        Control = 0x40000,
        Option = 0x80000,
        Command = 0x100000,
    };

    // The keysym of a key code; 0 for a code the table does not know.
    static quint32 keysym(quint16 keyCode);
    // The key code of a keysym (a letter in either case); -1 for a keysym the table does not know.
    static int keyCode(quint32 keysym);
    // What the key gives on a US layout without modifiers ("a", "1", "/", "." for the keypad's
    // decimal key); empty for keys without a character (Return, the arrows, F1).
    static QString usLayoutText(quint16 keyCode);
    // The same with Shift held ("A", "!", "?"); the keypad's keys do not change.
    static QString usLayoutText(quint16 keyCode, bool shift);
    // The XF86 keysym of a special key of the HID system (its NX_KEYTYPE number: sound, brightness,
    // media, eject, the launch panel); 0 for one that X has no key for.
    static quint32 auxKeysym(int keyType);
    // The keysyms of the modifier keys that the flags hold down, in the order Shift, Control,
    // Option, Command; other bits of flags are ignored.
    static QList<quint32> modifierKeysyms(quint64 flags);
};
