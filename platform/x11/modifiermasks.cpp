#include "platform/x11/modifiermasks.h"

#include "platform/mackeytable.h"

#include <X11/Xlib.h>

ModifierMasks ModifierMasks::read(Display* display)
{
    ModifierMasks masks;
    XModifierKeymap* map = XGetModifierMapping(display);
    if (!map)
        return masks;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int k = 0; k < map->max_keypermod; ++k) {
            const KeyCode code = map->modifiermap[modifier * map->max_keypermod + k];
            if (code != 0 && masks.theKeyMasks[code] == 0)
                masks.theKeyMasks[code] = 1u << modifier;
        }
    }
    XFreeModifiermap(map);
    const auto maskOfFlag = [&](MacKeyTable::Flag flag) {
        const KeyCode code = XKeysymToKeycode(display, KeySym(MacKeyTable::modifierKeysyms(flag).value(0)));
        return code ? masks.theKeyMasks[code] : 0u;
    };
    masks.theOption = maskOfFlag(MacKeyTable::Option);
    masks.theControl = maskOfFlag(MacKeyTable::Control);
    return masks;
}

quint64 ModifierMasks::flagsOf(unsigned mask) const
{
    quint64 flags = 0;
    if (mask & ShiftMask)
        flags |= MacKeyTable::Shift;
    if (mask & ControlMask)
        flags |= MacKeyTable::Command;
    if (theOption && (mask & theOption))
        flags |= MacKeyTable::Option;
    if (theControl && (mask & theControl))
        flags |= MacKeyTable::Control;
    return flags;
}
