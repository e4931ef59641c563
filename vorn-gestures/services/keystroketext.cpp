#include "vorn-gestures/services/keystroketext.h"

#include "platform/inputsources.h"
#include "platform/mackeytable.h"

#include <QKeyEvent>

namespace {
struct ModifierWord
{
    const char* word;
    quint64 flag;
    Qt::KeyboardModifier qtModifier;
    const char* shown; // the name of the key it posts here
};

// Qt's Control is the shortcut key (Command), its Meta the Control key. The flags post Ctrl, Super
// and Alt under X (MacKeyTable), so those are the names shown.
constexpr ModifierWord kModifierWords[] = {
    {"Command ", MacKeyTable::Command, Qt::ControlModifier, "Ctrl "},
    {"Control ", MacKeyTable::Control, Qt::MetaModifier, "Super "},
    {"Option ", MacKeyTable::Option, Qt::AltModifier, "Alt "},
    {"Shift ", MacKeyTable::Shift, Qt::ShiftModifier, "Shift "},
};

constexpr quint64 kNumericPadFlag = 0x200000;

struct KeyName
{
    int code;
    const char* forCode;  // null: translated by the layout
    const char* forEvent; // null: the event's character
};

// Key codes 64, 79, 80 and 90 (F17 to F20) and 49 (Space) have a name only as codes.
constexpr KeyName kKeyNames[] = {
    {36, "Return", "Return"}, {48, "Tab", "Tab"}, {49, "Space", nullptr}, {51, "Backspace", "Delete"},
    {53, "Escape", "Escape"}, {64, "F17", nullptr}, {71, "Clear", "Clear"}, {76, "Enter", "Enter"},
    {79, "F18", nullptr}, {80, "F19", nullptr}, {90, "F20", nullptr}, {96, "F5", "F5"}, {97, "F6", "F6"},
    {98, "F7", "F7"}, {99, "F3", "F3"}, {100, "F8", "F8"}, {101, "F9", "F9"}, {103, "F11", "F11"},
    {105, "F13", "F13"}, {106, "F16", "F16"}, {107, "F14", "F14"}, {109, "F10", "F10"}, {111, "F12", "F12"},
    {113, "F15", "F15"}, {114, "Help", "Help"}, {115, "Home", "Home"}, {116, "Page Up", "Page Up"},
    {117, "Forward Delete", "Forward Delete"}, {118, "F4", "F4"}, {119, "End", "End"}, {120, "F2", "F2"},
    {121, "Page Down", "Page Down"}, {122, "F1", "F1"}, {123, "Left", "Left"}, {124, "Right", "Right"},
    {125, "Down", "Down"}, {126, "Up", "Up"},
};

bool isKeypadCode(int code)
{
    return code == 65 || code == 67 || code == 69 || code == 75 || code == 78 || (code >= 81 && code <= 89)
           || code == 91 || code == 92;
}

const KeyName* keyName(int code)
{
    for (const KeyName& name : kKeyNames) {
        if (name.code == code)
            return &name;
    }
    return nullptr;
}
}

int macKeyCodeFromKeyEvent(const QKeyEvent* event)
{
    // The key itself, whatever the modifiers made of it: Shift+1 is Shift and the 1 key, which
    // posts the same again; "!" alone would be no key at all.
    quint32 keysym = InputSources::instance().unshiftedKeysym(event->nativeScanCode());
    if (keysym == 0)
        keysym = event->nativeVirtualKey();
    return MacKeyTable::keyCode(keysym);
}

QString keystrokeTextFromKeyEvent(const QKeyEvent* event)
{
    QString text;
    for (const ModifierWord& modifier : kModifierWords) {
        if (event->modifiers() & modifier.qtModifier)
            text += QLatin1String(modifier.word);
    }
    const int code = macKeyCodeFromKeyEvent(event);
    const KeyName* name = keyName(code);
    if (name && name->forEvent)
        return text + QLatin1String(name->forEvent);
    const QChar character(char16_t(event->key() & 0xFFFF));
    if (isKeypadCode(code))
        return text + QLatin1Char('[') + character + QLatin1Char(']');
    return text + character;
}

quint64 cgEventFlagsFromKeyEvent(const QKeyEvent* event)
{
    quint64 flags = 0;
    for (const ModifierWord& modifier : kModifierWords) {
        if (event->modifiers() & modifier.qtModifier)
            flags |= modifier.flag;
    }
    if (event->modifiers() & Qt::KeypadModifier)
        flags |= kNumericPadFlag;
    return flags;
}

QString keystrokeTextFromKeyCode(quint64 keyCode, quint64 flags)
{
    QString text;
    for (const ModifierWord& modifier : kModifierWords) {
        if (flags & modifier.flag)
            text += QLatin1String(modifier.word);
    }
    const KeyName* name = keyCode <= 126 ? keyName(int(keyCode)) : nullptr;
    if (name && name->forCode)
        return text + QLatin1String(name->forCode);
    if (keyCode > 0xFFFF)
        return text;
    const InputSources& sources = InputSources::instance();
    QString layout = sources.currentKeyboardLayout();
    if (!sources.hasKeyLayoutData(layout))
        layout = sources.currentAsciiCapableKeyboardLayout();
    return text + sources.translateKey(layout, quint16(keyCode), false, false).toUpper();
}

QString keystrokeDisplayText(const QString& text)
{
    QString shown;
    int at = 0;
    for (const ModifierWord& modifier : kModifierWords) {
        const QLatin1String word(modifier.word);
        if (text.midRef(at).startsWith(word)) {
            shown += QLatin1String(modifier.shown);
            at += word.size();
        }
    }
    return shown + text.mid(at);
}
