#include "tools/kbdviewer/keyboardviewer.h"

#include "platform/inputsources.h"
#include "platform/systemlog.h"

#include <cstdio>

int KeyboardViewer::show()
{
    InputSources& sources = InputSources::instance();
    const QString viewer = QString::fromLatin1(InputSources::kKeyboardViewer);
    const QStringList enabled = sources.enabledSources(viewer);
    if (enabled.isEmpty()) {
        // The reason goes to the one who started it as well as to the log.
        const QString reason = QStringLiteral("Error: Keyboard Viewer not available among the enabled input sources");
        SystemLog::instance().write(SystemLog::Error, QStringLiteral("kbdviewer"), reason);
        std::fprintf(stderr, "kbdviewer: %s\n", qPrintable(reason));
        return 1;
    }
    // Selecting an open viewer again is harmless; the outcome tells nothing more.
    sources.select(enabled.first());
    return 0;
}
