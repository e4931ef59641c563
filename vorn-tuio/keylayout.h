#pragma once

// Key texts for macOS virtual key codes in the current keyboard layout (InputSources): named keys,
// the characters of the others with the rule for which of Shift and Option still count, shortcut
// texts, the reverse lookup cached per layout, and modifier names and conversions.
//
// Modifiers carry the macOS meaning of Qt's bits: Control is Command, Meta is Control, Alt is
// Option.

#include <QMap>
#include <QString>
#include <Qt>

namespace vorntuio {

struct KeyCombination
{
    quint32 keyCode = 0;
    quint32 modifiers = 0;
};
using KeyTextMap = QMap<QString, KeyCombination>;

bool isKeypadKeyCode(int keyCode);
// The layout's id (the current one when empty) must have key texts; the fallback is the
// ASCII-capable layout.
QString currentKeyboardLayoutInputSource();
// text and the modifiers still significant beside it.
void keyTextForKeyCode(QString& text, Qt::KeyboardModifiers& remaining, quint16 keyCode,
                       Qt::KeyboardModifiers modifiers, const QString& inputSource = QString());
QString keyNameForKeyCode(quint16 keyCode);
// "Cmd+", "Ctrl+", "Option+", "Shift+" as held, then the key's text without modifiers.
QString shortcutTextForKeyCode(quint16 keyCode, Qt::KeyboardModifiers modifiers);
int modifierCount(Qt::KeyboardModifiers modifiers);
KeyTextMap buildKeyCombinationMap(const QString& inputSource);
void insertPreferredKeyCombination(KeyTextMap& map, const QString& text, const KeyCombination& combination);
// -1 and 0 when no key types the text.
void keyCombinationForText(int& keyCode, int& modifiers, const QString& text);
// "Shift", "Alt", "Control", "Super" run together.
QString modifierNames(Qt::KeyboardModifiers modifiers);
quint64 cgEventFlagsFromQtModifiers(Qt::KeyboardModifiers modifiers);
// Command to Control, Control to Meta, Option to Alt, Shift, the numeric pad to Keypad.
Qt::KeyboardModifiers qtModifiersFromCGEventFlags(quint64 flags);
Qt::KeyboardModifiers currentKeyboardModifiers();
bool isEscapeKeyDown();

} // namespace vorntuio
