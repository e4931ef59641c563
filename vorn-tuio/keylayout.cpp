#include "vorn-tuio/keylayout.h"

#include "platform/inputsources.h"

#include <algorithm>
#include <iterator>

namespace vorntuio {

namespace {

struct NamedKey
{
    quint16 code;
    const char* name;
};

constexpr NamedKey kNamedKeys[] = {
    {36, "Return"}, {48, "Tab"},   {49, "Space"},  {51, "Backspace"}, {53, "Esc"},   {64, "F17"},
    {71, "Clear"},  {76, "Enter"}, {79, "F18"},    {80, "F19"},       {90, "F20"},   {96, "F5"},
    {97, "F6"},     {98, "F7"},    {99, "F3"},     {100, "F8"},       {101, "F9"},   {103, "F11"},
    {105, "F13"},   {106, "F16"},  {107, "F14"},   {109, "F10"},      {111, "F12"},  {113, "F15"},
    {114, "Help"},  {115, "Home"}, {116, "PgUp"},  {117, "Del"},      {118, "F4"},   {119, "End"},
    {120, "F2"},    {121, "PgDown"}, {122, "F1"},  {123, "Left"},     {124, "Right"}, {125, "Down"},
    {126, "Up"},
};

constexpr int kKeypadCodes[] = {65, 67, 69, 71, 75, 76, 78, 81, 82, 83, 84, 85, 86, 87, 88, 89, 91, 92};

const char* nameOf(quint16 code)
{
    for (const NamedKey& key : kNamedKeys) {
        if (key.code == code)
            return key.name;
    }
    return nullptr;
}

constexpr quint64 kShiftFlag = 0x20000, kControlFlag = 0x40000, kOptionFlag = 0x80000, kCommandFlag = 0x100000,
                  kNumericPadFlag = 0x200000;

} // namespace

bool isKeypadKeyCode(int keyCode)
{
    return std::find(std::begin(kKeypadCodes), std::end(kKeypadCodes), keyCode) != std::end(kKeypadCodes);
}

QString currentKeyboardLayoutInputSource()
{
    const InputSources& sources = InputSources::instance();
    const QString current = sources.currentKeyboardLayout();
    return sources.hasKeyLayoutData(current) ? current : sources.currentAsciiCapableKeyboardLayout();
}

void keyTextForKeyCode(QString& text, Qt::KeyboardModifiers& remaining, quint16 keyCode,
                       Qt::KeyboardModifiers modifiers, const QString& inputSource)
{
    if (const char* name = nameOf(keyCode)) {
        text = QString::fromLatin1(name);
        remaining = modifiers;
        return;
    }
    remaining = modifiers & (Qt::ControlModifier | Qt::MetaModifier);
    // A layout without key texts gives no character (the ASCII-capable fallback may lack them too).
    const QString layout = inputSource.isEmpty() ? currentKeyboardLayoutInputSource() : inputSource;
    const InputSources& sources = InputSources::instance();
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool option = modifiers & Qt::AltModifier;
    text = sources.translateKey(layout, keyCode, shift, option);
    if (shift && sources.translateKey(layout, keyCode, false, option) == text)
        remaining |= Qt::ShiftModifier;
    if (option && sources.translateKey(layout, keyCode, shift, false) == text)
        remaining |= Qt::AltModifier;
    if (isKeypadKeyCode(keyCode))
        text.prepend(QStringLiteral("numpad"));
}

QString keyNameForKeyCode(quint16 keyCode)
{
    QString text;
    Qt::KeyboardModifiers remaining;
    keyTextForKeyCode(text, remaining, keyCode, Qt::NoModifier);
    return text;
}

QString shortcutTextForKeyCode(quint16 keyCode, Qt::KeyboardModifiers modifiers)
{
    QString text;
    if (modifiers & Qt::ControlModifier)
        text += QStringLiteral("Cmd+");
    if (modifiers & Qt::MetaModifier)
        text += QStringLiteral("Ctrl+");
    if (modifiers & Qt::AltModifier)
        text += QStringLiteral("Option+");
    if (modifiers & Qt::ShiftModifier)
        text += QStringLiteral("Shift+");
    return text + keyNameForKeyCode(keyCode);
}

int modifierCount(Qt::KeyboardModifiers modifiers)
{
    int count = 0;
    for (Qt::KeyboardModifier modifier : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier,
                                          Qt::MetaModifier, Qt::KeypadModifier})
        count += modifiers.testFlag(modifier) ? 1 : 0;
    return count;
}

KeyTextMap buildKeyCombinationMap(const QString& inputSource)
{
    KeyTextMap map;
    const Qt::KeyboardModifiers sets[] = {Qt::ShiftModifier | Qt::AltModifier, Qt::AltModifier, Qt::ShiftModifier,
                                          Qt::NoModifier};
    for (quint16 code = 0; code <= 127; ++code) {
        for (Qt::KeyboardModifiers set : sets) {
            QString text;
            Qt::KeyboardModifiers remaining;
            keyTextForKeyCode(text, remaining, code, set, inputSource);
            insertPreferredKeyCombination(map, text, {code, quint32(set)});
        }
    }
    return map;
}

void insertPreferredKeyCombination(KeyTextMap& map, const QString& text, const KeyCombination& combination)
{
    const auto found = map.constFind(text);
    if (found == map.constEnd()) {
        map.insert(text, combination);
        return;
    }
    const Qt::KeyboardModifiers stored(int(found->modifiers)), offered(int(combination.modifiers));
    bool better = modifierCount(offered) < modifierCount(stored);
    for (Qt::KeyboardModifier modifier : {Qt::ControlModifier, Qt::AltModifier, Qt::KeypadModifier})
        better = better || (stored.testFlag(modifier) && !offered.testFlag(modifier));
    if (better)
        map.insert(text, combination);
}

void keyCombinationForText(int& keyCode, int& modifiers, const QString& text)
{
    // The process's one cache, made on the first call (safely also for concurrent first calls);
    // the lookups themselves come from one thread at a time.
    static QMap<QString, KeyTextMap> cache;
    const QString source = currentKeyboardLayoutInputSource();
    const QString id = source.isEmpty() ? QStringLiteral("none") : source;
    if (!cache.contains(id))
        cache.insert(id, buildKeyCombinationMap(source));
    const KeyTextMap& map = cache[id];
    const auto found = map.constFind(text);
    keyCode = found == map.constEnd() ? -1 : int(found->keyCode);
    modifiers = found == map.constEnd() ? 0 : int(found->modifiers);
}

QString modifierNames(Qt::KeyboardModifiers modifiers)
{
    QString names;
    if (modifiers & Qt::ShiftModifier)
        names += QStringLiteral("Shift");
    if (modifiers & Qt::AltModifier)
        names += QStringLiteral("Alt");
    if (modifiers & Qt::ControlModifier)
        names += QStringLiteral("Control");
    if (modifiers & Qt::MetaModifier)
        names += QStringLiteral("Super");
    return names;
}

quint64 cgEventFlagsFromQtModifiers(Qt::KeyboardModifiers modifiers)
{
    const quint64 bits = quint64(modifiers) & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier
                                               | Qt::MetaModifier | Qt::KeypadModifier);
    return bits >> 8;
}

Qt::KeyboardModifiers qtModifiersFromCGEventFlags(quint64 flags)
{
    Qt::KeyboardModifiers modifiers;
    if (flags & kCommandFlag)
        modifiers |= Qt::ControlModifier;
    if (flags & kControlFlag)
        modifiers |= Qt::MetaModifier;
    if (flags & kOptionFlag)
        modifiers |= Qt::AltModifier;
    if (flags & kShiftFlag)
        modifiers |= Qt::ShiftModifier;
    if (flags & kNumericPadFlag)
        modifiers |= Qt::KeypadModifier;
    return modifiers;
}

Qt::KeyboardModifiers currentKeyboardModifiers()
{
    return qtModifiersFromCGEventFlags(InputSources::instance().currentModifierFlags());
}

bool isEscapeKeyDown()
{
    return InputSources::instance().isKeyDown(53);
}

} // namespace vorntuio
