#pragma once

#include <QString>
#include <QStringList>

// The keyboard input sources the user has enabled (the Input menu): the Linux counterpart of the
// Text Input Sources service. Linux has no such service here, so the system implementation
// lists no source, selects none and writes each request to the "vorn.platform.inputsources"
// logging category at debug level.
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

    static InputSources& instance();
    // Tests put a fake in place; null restores the system implementation.
    static void setInstance(InputSources* fake);
};
