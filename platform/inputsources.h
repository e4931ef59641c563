#pragma once

#include <QString>
#include <QStringList>

// The keyboard input sources the user has enabled (the Input menu): the Linux counterpart of the
// Text Input Sources service. The apps install the desktop's (XkbInputSources, over the X
// server's keymap); the implementation here, for programs without a desktop, lists no source,
// selects none and writes each request to the "vorn.platform.inputsources" logging category at
// debug level, and sees no modifier held and no key down.
class InputSources
{
public:
    // The input source id of the system's on-screen Keyboard Viewer.
    static constexpr const char* kKeyboardViewer = "com.apple.KeyboardViewer";

    virtual ~InputSources() = default;

    // The ids of the enabled input sources whose id is sourceId, in the service's order; empty
    // when none is enabled. Installed but disabled sources are not listed.
    virtual QStringList enabledSources(const QString& sourceId) const;
    // Makes the enabled input source sourceId the current one; false when it could not be selected.
    virtual bool select(const QString& sourceId);

    // Keyboard layouts. The system implementation has one, the fixed US layout of the suite's
    // key table (MacKeyTable), as the current and as the ASCII-capable layout.
    static constexpr const char* kUSLayout = "com.apple.keylayout.US";
    // The current keyboard layout's id; empty when it has none.
    virtual QString currentKeyboardLayout() const;
    virtual QString currentAsciiCapableKeyboardLayout() const;
    // Whether the layout has key texts (Unicode key layout data).
    virtual bool hasKeyLayoutData(const QString& layout) const;
    // The text a key gives in the layout with Shift and Option held or not (the display
    // translation); empty for keys without a character.
    virtual QString translateKey(const QString& layout, quint16 keyCode, bool shift, bool option) const;

    // The live keyboard: the Quartz modifier flags held now, and whether a key is down.
    virtual quint64 currentModifierFlags() const;
    virtual bool isKeyDown(quint16 keyCode) const;
    // The keysym of a key of the keyboard (an X key code, as a Qt key event's native scan code
    // carries it) without modifiers in the current layout: what a recorded key stands for, so
    // that Shift+1 is recorded as Shift and the 1 key. 0 when unknown (always here).
    virtual quint32 unshiftedKeysym(quint32 nativeScanCode) const;

    static InputSources& instance();
    // Tests put a fake in place; null restores the system implementation.
    static void setInstance(InputSources* fake);
};
