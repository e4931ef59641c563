#include "tools/kbdviewer/keyboardviewer.h"

#include "platform/inputsources.h"
#include "platform/systemlog.h"

#include <cstdio>

namespace {
// The reason goes to the one who started it as well as to the log.
int failure(const QString& reason)
{
    SystemLog::instance().write(SystemLog::Error, QStringLiteral("kbdviewer"), reason);
    std::fprintf(stderr, "kbdviewer: %s\n", qPrintable(reason));
    return 1;
}
}

int KeyboardViewer::show()
{
    InputSources& sources = InputSources::instance();
    const QString viewer = QString::fromLatin1(InputSources::kKeyboardViewer);
    const QStringList enabled = sources.enabledSources(viewer);
    if (enabled.isEmpty())
        return failure(QStringLiteral("Error: Keyboard Viewer not available among the enabled input sources"));
    // Selecting an open viewer again is harmless; a keyboard that could not be reached is not.
    if (!sources.select(enabled.first()))
        return failure(QStringLiteral("Error: Keyboard Viewer could not be shown"));
    return 0;
}
