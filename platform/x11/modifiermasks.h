#pragma once

#include <QtGlobal>

struct _XDisplay;

// The X modifier bits (ShiftMask ... Mod5Mask) that the Quartz modifier flags of MacKeyTable stand
// for under a display's keymap: Shift, Control (the Command flag), and the bits that the keymap
// gives the Alt key (Option) and the Super key (Control). Read once with read(); a keymap change
// needs a new read.
class ModifierMasks
{
public:
    ModifierMasks() = default;
    static ModifierMasks read(_XDisplay* display);

    // The Quartz flags of an X state mask; bits of no flag are ignored.
    quint64 flagsOf(unsigned mask) const;
    // The modifier bit of a key code; 0 for a key that is no modifier.
    unsigned maskOfKey(quint8 keycode) const { return theKeyMasks[keycode]; }

private:
    unsigned theKeyMasks[256] = {};
    unsigned theOption = 0;
    unsigned theControl = 0;
};
