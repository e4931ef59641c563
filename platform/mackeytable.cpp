#include "platform/mackeytable.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

#include <iterator>

namespace {
struct KeyEntry
{
    quint16 code;
    quint32 keysym;
};

// By key code; codes missing here (the ISO and JIS extra keys, Fn) are not posted.
constexpr KeyEntry kKeys[] = {
    {0x00, XK_a}, {0x01, XK_s}, {0x02, XK_d}, {0x03, XK_f}, {0x04, XK_h}, {0x05, XK_g}, {0x06, XK_z},
    {0x07, XK_x}, {0x08, XK_c}, {0x09, XK_v}, {0x0B, XK_b}, {0x0C, XK_q}, {0x0D, XK_w}, {0x0E, XK_e},
    {0x0F, XK_r}, {0x10, XK_y}, {0x11, XK_t}, {0x12, XK_1}, {0x13, XK_2}, {0x14, XK_3}, {0x15, XK_4},
    {0x16, XK_6}, {0x17, XK_5}, {0x18, XK_equal}, {0x19, XK_9}, {0x1A, XK_7}, {0x1B, XK_minus},
    {0x1C, XK_8}, {0x1D, XK_0}, {0x1E, XK_bracketright}, {0x1F, XK_o}, {0x20, XK_u},
    {0x21, XK_bracketleft}, {0x22, XK_i}, {0x23, XK_p}, {0x24, XK_Return}, {0x25, XK_l}, {0x26, XK_j},
    {0x27, XK_apostrophe}, {0x28, XK_k}, {0x29, XK_semicolon}, {0x2A, XK_backslash}, {0x2B, XK_comma},
    {0x2C, XK_slash}, {0x2D, XK_n}, {0x2E, XK_m}, {0x2F, XK_period}, {0x30, XK_Tab}, {0x31, XK_space},
    {0x32, XK_grave}, {0x33, XK_BackSpace}, {0x35, XK_Escape}, {0x36, XK_Control_R}, {0x37, XK_Control_L},
    {0x38, XK_Shift_L}, {0x39, XK_Caps_Lock}, {0x3A, XK_Alt_L}, {0x3B, XK_Super_L}, {0x3C, XK_Shift_R},
    {0x3D, XK_Alt_R}, {0x3E, XK_Super_R}, {0x40, XK_F17}, {0x41, XK_KP_Decimal}, {0x43, XK_KP_Multiply},
    {0x45, XK_KP_Add}, {0x47, XK_Clear}, {0x48, XF86XK_AudioRaiseVolume}, {0x49, XF86XK_AudioLowerVolume},
    {0x4A, XF86XK_AudioMute}, {0x4B, XK_KP_Divide}, {0x4C, XK_KP_Enter}, {0x4E, XK_KP_Subtract},
    {0x4F, XK_F18}, {0x50, XK_F19}, {0x51, XK_KP_Equal}, {0x52, XK_KP_0}, {0x53, XK_KP_1}, {0x54, XK_KP_2},
    {0x55, XK_KP_3}, {0x56, XK_KP_4}, {0x57, XK_KP_5}, {0x58, XK_KP_6}, {0x59, XK_KP_7}, {0x5A, XK_F20},
    {0x5B, XK_KP_8}, {0x5C, XK_KP_9}, {0x60, XK_F5}, {0x61, XK_F6}, {0x62, XK_F7}, {0x63, XK_F3},
    {0x64, XK_F8}, {0x65, XK_F9}, {0x67, XK_F11}, {0x69, XK_F13}, {0x6A, XK_F16}, {0x6B, XK_F14},
    {0x6D, XK_F10}, {0x6F, XK_F12}, {0x71, XK_F15}, {0x72, XK_Help}, {0x73, XK_Home}, {0x74, XK_Prior},
    {0x75, XK_Delete}, {0x76, XK_F4}, {0x77, XK_End}, {0x78, XK_F2}, {0x79, XK_Next}, {0x7A, XK_F1},
    {0x7B, XK_Left}, {0x7C, XK_Right}, {0x7D, XK_Down}, {0x7E, XK_Up},
};

// By the HID system's special-key number; the others (Caps Lock, the power key, the arrows of old
// keyboards, contrast, video mirroring) have no XF86 key or a key of their own.
// The HID system's special keys by their key type; contrast (11, 12) has no key on X.
constexpr KeyEntry kAuxKeys[] = {
    {0, XF86XK_AudioRaiseVolume},   {1, XF86XK_AudioLowerVolume},    {2, XF86XK_MonBrightnessUp},
    {3, XF86XK_MonBrightnessDown},  {4, XK_Caps_Lock},               {5, XK_Help},
    {6, XF86XK_PowerOff},           {7, XF86XK_AudioMute},           {8, XK_Up},
    {9, XK_Down},                   {10, XK_Num_Lock},               {13, XF86XK_LaunchB},
    {14, XF86XK_Eject},             {15, XF86XK_Display},            {16, XF86XK_AudioPlay},
    {17, XF86XK_AudioNext},         {18, XF86XK_AudioPrev},          {19, XF86XK_AudioForward},
    {20, XF86XK_AudioRewind},       {21, XF86XK_KbdBrightnessUp},    {22, XF86XK_KbdBrightnessDown},
    {23, XF86XK_KbdLightOnOff},
};

struct ModifierEntry
{
    quint64 flag;
    quint32 keysym;
};

constexpr ModifierEntry kModifiers[] = {
    {MacKeyTable::Shift, XK_Shift_L},
    {MacKeyTable::Control, XK_Super_L},
    {MacKeyTable::Option, XK_Alt_L},
    {MacKeyTable::Command, XK_Control_L},
};
}

quint32 MacKeyTable::keysym(quint16 keyCode)
{
    for (const KeyEntry& entry : kKeys) {
        if (entry.code == keyCode)
            return entry.keysym;
    }
    return 0;
}

quint32 MacKeyTable::auxKeysym(int keyType)
{
    for (const KeyEntry& entry : kAuxKeys) {
        if (entry.code == keyType)
            return entry.keysym;
    }
    return 0;
}

int MacKeyTable::keyCode(quint32 keysym)
{
    // Letters carry their capital keysym when Shift is held.
    if (keysym >= XK_A && keysym <= XK_Z)
        keysym += XK_a - XK_A;
    for (const KeyEntry& entry : kKeys) {
        if (entry.keysym == keysym)
            return entry.code;
    }
    return -1;
}

QString MacKeyTable::usLayoutText(quint16 keyCode)
{
    const quint32 sym = keysym(keyCode);
    // The printable keysyms of Latin-1 are the characters themselves.
    if (sym > XK_space && sym <= XK_asciitilde)
        return QString(QChar(char16_t(sym)));
    if (sym >= XK_KP_0 && sym <= XK_KP_9)
        return QString(QChar(char16_t('0' + (sym - XK_KP_0))));
    switch (sym) {
    case XK_KP_Decimal:
        return QStringLiteral(".");
    case XK_KP_Multiply:
        return QStringLiteral("*");
    case XK_KP_Add:
        return QStringLiteral("+");
    case XK_KP_Divide:
        return QStringLiteral("/");
    case XK_KP_Subtract:
        return QStringLiteral("-");
    case XK_KP_Equal:
        return QStringLiteral("=");
    default:
        return QString();
    }
}

QString MacKeyTable::usLayoutText(quint16 keyCode, bool shift)
{
    const QString text = usLayoutText(keyCode);
    const quint32 sym = keysym(keyCode);
    if (!shift || text.isEmpty() || sym > XK_asciitilde)
        return text;
    if (sym >= XK_a && sym <= XK_z)
        return text.toUpper();
    // The US layout's shifted row and punctuation, in the order of the unshifted characters.
    static const QString plain = QStringLiteral("1234567890-=[]\\;',./`");
    static const QString shifted = QStringLiteral("!@#$%^&*()_+{}|:\"<>?~");
    const int at = plain.indexOf(text);
    return at < 0 ? text : QString(shifted.at(at));
}

QList<quint32> MacKeyTable::modifierKeysyms(quint64 flags)
{
    QList<quint32> keysyms;
    for (const ModifierEntry& entry : kModifiers) {
        if (flags & entry.flag)
            keysyms.append(entry.keysym);
    }
    return keysyms;
}
