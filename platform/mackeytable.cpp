#include "platform/mackeytable.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <iterator>

namespace {
struct KeyEntry
{
    quint16 code;
    quint32 keysym;
};

// By key code; codes missing here (the ISO and JIS extra keys, Fn) are not posted.
constexpr KeyEntry kKeys[] = {
    {0x00, XKB_KEY_a}, {0x01, XKB_KEY_s}, {0x02, XKB_KEY_d}, {0x03, XKB_KEY_f}, {0x04, XKB_KEY_h}, {0x05, XKB_KEY_g}, {0x06, XKB_KEY_z},
    {0x07, XKB_KEY_x}, {0x08, XKB_KEY_c}, {0x09, XKB_KEY_v}, {0x0B, XKB_KEY_b}, {0x0C, XKB_KEY_q}, {0x0D, XKB_KEY_w}, {0x0E, XKB_KEY_e},
    {0x0F, XKB_KEY_r}, {0x10, XKB_KEY_y}, {0x11, XKB_KEY_t}, {0x12, XKB_KEY_1}, {0x13, XKB_KEY_2}, {0x14, XKB_KEY_3}, {0x15, XKB_KEY_4},
    {0x16, XKB_KEY_6}, {0x17, XKB_KEY_5}, {0x18, XKB_KEY_equal}, {0x19, XKB_KEY_9}, {0x1A, XKB_KEY_7}, {0x1B, XKB_KEY_minus},
    {0x1C, XKB_KEY_8}, {0x1D, XKB_KEY_0}, {0x1E, XKB_KEY_bracketright}, {0x1F, XKB_KEY_o}, {0x20, XKB_KEY_u},
    {0x21, XKB_KEY_bracketleft}, {0x22, XKB_KEY_i}, {0x23, XKB_KEY_p}, {0x24, XKB_KEY_Return}, {0x25, XKB_KEY_l}, {0x26, XKB_KEY_j},
    {0x27, XKB_KEY_apostrophe}, {0x28, XKB_KEY_k}, {0x29, XKB_KEY_semicolon}, {0x2A, XKB_KEY_backslash}, {0x2B, XKB_KEY_comma},
    {0x2C, XKB_KEY_slash}, {0x2D, XKB_KEY_n}, {0x2E, XKB_KEY_m}, {0x2F, XKB_KEY_period}, {0x30, XKB_KEY_Tab}, {0x31, XKB_KEY_space},
    {0x32, XKB_KEY_grave}, {0x33, XKB_KEY_BackSpace}, {0x35, XKB_KEY_Escape}, {0x36, XKB_KEY_Control_R}, {0x37, XKB_KEY_Control_L},
    {0x38, XKB_KEY_Shift_L}, {0x39, XKB_KEY_Caps_Lock}, {0x3A, XKB_KEY_Alt_L}, {0x3B, XKB_KEY_Super_L}, {0x3C, XKB_KEY_Shift_R},
    {0x3D, XKB_KEY_Alt_R}, {0x3E, XKB_KEY_Super_R}, {0x40, XKB_KEY_F17}, {0x41, XKB_KEY_KP_Decimal}, {0x43, XKB_KEY_KP_Multiply},
    {0x45, XKB_KEY_KP_Add}, {0x47, XKB_KEY_Clear}, {0x48, XKB_KEY_XF86AudioRaiseVolume}, {0x49, XKB_KEY_XF86AudioLowerVolume},
    {0x4A, XKB_KEY_XF86AudioMute}, {0x4B, XKB_KEY_KP_Divide}, {0x4C, XKB_KEY_KP_Enter}, {0x4E, XKB_KEY_KP_Subtract},
    {0x4F, XKB_KEY_F18}, {0x50, XKB_KEY_F19}, {0x51, XKB_KEY_KP_Equal}, {0x52, XKB_KEY_KP_0}, {0x53, XKB_KEY_KP_1}, {0x54, XKB_KEY_KP_2},
    {0x55, XKB_KEY_KP_3}, {0x56, XKB_KEY_KP_4}, {0x57, XKB_KEY_KP_5}, {0x58, XKB_KEY_KP_6}, {0x59, XKB_KEY_KP_7}, {0x5A, XKB_KEY_F20},
    {0x5B, XKB_KEY_KP_8}, {0x5C, XKB_KEY_KP_9}, {0x60, XKB_KEY_F5}, {0x61, XKB_KEY_F6}, {0x62, XKB_KEY_F7}, {0x63, XKB_KEY_F3},
    {0x64, XKB_KEY_F8}, {0x65, XKB_KEY_F9}, {0x67, XKB_KEY_F11}, {0x69, XKB_KEY_F13}, {0x6A, XKB_KEY_F16}, {0x6B, XKB_KEY_F14},
    {0x6D, XKB_KEY_F10}, {0x6F, XKB_KEY_F12}, {0x71, XKB_KEY_F15}, {0x72, XKB_KEY_Help}, {0x73, XKB_KEY_Home}, {0x74, XKB_KEY_Prior},
    {0x75, XKB_KEY_Delete}, {0x76, XKB_KEY_F4}, {0x77, XKB_KEY_End}, {0x78, XKB_KEY_F2}, {0x79, XKB_KEY_Next}, {0x7A, XKB_KEY_F1},
    {0x7B, XKB_KEY_Left}, {0x7C, XKB_KEY_Right}, {0x7D, XKB_KEY_Down}, {0x7E, XKB_KEY_Up},
};

// By the HID system's special-key number; the others (Caps Lock, the power key, the arrows of old
// keyboards, contrast, video mirroring) have no XF86 key or a key of their own.
// The HID system's special keys by their key type; contrast (11, 12) has no key on X.
constexpr KeyEntry kAuxKeys[] = {
    {0, XKB_KEY_XF86AudioRaiseVolume},   {1, XKB_KEY_XF86AudioLowerVolume},    {2, XKB_KEY_XF86MonBrightnessUp},
    {3, XKB_KEY_XF86MonBrightnessDown},  {4, XKB_KEY_Caps_Lock},               {5, XKB_KEY_Help},
    {6, XKB_KEY_XF86PowerOff},           {7, XKB_KEY_XF86AudioMute},           {8, XKB_KEY_Up},
    {9, XKB_KEY_Down},                   {10, XKB_KEY_Num_Lock},               {13, XKB_KEY_XF86LaunchB},
    {14, XKB_KEY_XF86Eject},             {15, XKB_KEY_XF86Display},            {16, XKB_KEY_XF86AudioPlay},
    {17, XKB_KEY_XF86AudioNext},         {18, XKB_KEY_XF86AudioPrev},          {19, XKB_KEY_XF86AudioForward},
    {20, XKB_KEY_XF86AudioRewind},       {21, XKB_KEY_XF86KbdBrightnessUp},    {22, XKB_KEY_XF86KbdBrightnessDown},
    {23, XKB_KEY_XF86KbdLightOnOff},
};

struct ModifierEntry
{
    quint64 flag;
    quint32 keysym;
};

constexpr ModifierEntry kModifiers[] = {
    {MacKeyTable::Shift, XKB_KEY_Shift_L},
    {MacKeyTable::Control, XKB_KEY_Super_L},
    {MacKeyTable::Option, XKB_KEY_Alt_L},
    {MacKeyTable::Command, XKB_KEY_Control_L},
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
    if (keysym >= XKB_KEY_A && keysym <= XKB_KEY_Z)
        keysym += XKB_KEY_a - XKB_KEY_A;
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
    if (sym > XKB_KEY_space && sym <= XKB_KEY_asciitilde)
        return QString(QChar(char16_t(sym)));
    if (sym >= XKB_KEY_KP_0 && sym <= XKB_KEY_KP_9)
        return QString(QChar(char16_t('0' + (sym - XKB_KEY_KP_0))));
    switch (sym) {
    case XKB_KEY_KP_Decimal:
        return QStringLiteral(".");
    case XKB_KEY_KP_Multiply:
        return QStringLiteral("*");
    case XKB_KEY_KP_Add:
        return QStringLiteral("+");
    case XKB_KEY_KP_Divide:
        return QStringLiteral("/");
    case XKB_KEY_KP_Subtract:
        return QStringLiteral("-");
    case XKB_KEY_KP_Equal:
        return QStringLiteral("=");
    default:
        return QString();
    }
}

QString MacKeyTable::usLayoutText(quint16 keyCode, bool shift)
{
    const QString text = usLayoutText(keyCode);
    const quint32 sym = keysym(keyCode);
    if (!shift || text.isEmpty() || sym > XKB_KEY_asciitilde)
        return text;
    if (sym >= XKB_KEY_a && sym <= XKB_KEY_z)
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
