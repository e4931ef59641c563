#pragma once

#include "platform/keyboard/keyboardviewersources.h"

#include <QByteArray>
#include <QMutex>

#include <memory>

// The keyboard layouts of the X server's keymap (XKB, read through libxkbcommon-x11 on a
// connection of its own to the display, empty: $DISPLAY): each group of the keymap is an input
// source whose id is the layout's name ("English (US)"). Key codes are MacKeyTable's: a code
// names the key that carries its keysym, so a key text is what the key typing that keysym gives
// in the layout (with Shift, and with Option as the AltGr level), and a recorded key fires the
// same key again. The live state is the server's: the modifier flags of its state mask, the keys
// down in its keymap. A keymap change is taken in at the next call; a server that went away is
// logged once, the answers are those of no keyboard, and the next call connects again.
// Thread-safe.
class XkbInputSources : public KeyboardViewerSources
{
public:
    explicit XkbInputSources(const QByteArray& display = QByteArray());
    ~XkbInputSources() override;

    // [sourceId] when it names a layout of the keymap, or the Keyboard Viewer while the desktop
    // has an on-screen keyboard (KeyboardViewerSources).
    QStringList enabledSources(const QString& sourceId) const override;
    // Locks the keymap to the layout; the Keyboard Viewer's source toggles the on-screen keyboard.
    bool select(const QString& sourceId) override;
    QString currentKeyboardLayout() const override;
    // The current layout when it types the Latin letters, else the first that does.
    QString currentAsciiCapableKeyboardLayout() const override;
    bool hasKeyLayoutData(const QString& layout) const override;
    QString translateKey(const QString& layout, quint16 keyCode, bool shift, bool option) const override;
    quint64 currentModifierFlags() const override;
    bool isKeyDown(quint16 keyCode) const override;
    quint32 unshiftedKeysym(quint32 nativeScanCode) const override;

private:
    class Keyboard;
    Keyboard* keyboard() const;

    const QByteArray theDisplayName;
    mutable QMutex theMutex;
    mutable std::unique_ptr<Keyboard> theKeyboard;
    mutable bool theFailureLogged = false;
};
