#include "tools/kbdviewer/keyboardviewer.h"

#include "platform/inputsources.h"
#include "platform/systemlog.h"

int KeyboardViewer::show()
{
    InputSources& sources = InputSources::instance();
    const QString viewer = QString::fromLatin1(InputSources::kKeyboardViewer);
    const QStringList enabled = sources.enabledSources(viewer);
    if (enabled.isEmpty()) {
        SystemLog::instance().write(SystemLog::Error, QStringLiteral("kbdviewer"),
                                    QStringLiteral("Error: Keyboard Viewer not available in Input menu"));
        return 1;
    }
    // Selecting an open viewer again is harmless; the outcome tells nothing more.
    sources.select(enabled.first());
    return 0;
}
