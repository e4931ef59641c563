#pragma once

#include <QString>
#include <QStringList>

// The keyboard input sources the user has enabled (the Input menu): the Linux counterpart of the
// Text Input Sources service. Linux has no such service here, so the system implementation
// lists no source, selects none and writes each request to the "vorn.platform.inputsources"
// logging category at debug level. The live keyboard state of other programs is not visible on
// X: no modifier is held, no key is down.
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

    static InputSources& instance();
    // Tests put a fake in place; null restores the system implementation.
    static void setInstance(InputSources* fake);
};
