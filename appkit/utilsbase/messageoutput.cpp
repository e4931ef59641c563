#include "appkit/utilsbase/messageoutput.h"

#include <QString>

#include <cstdio>
#include <cstdlib>

namespace {
// Release builds of Qt leave the place out of the context.
const char* Text(const char* text)
{
    return text ? text : "";
}
}

void myMessageOutput(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const char* label = nullptr;
    switch (type) {
    case QtCriticalMsg:
        label = "Critical";
        break;
    case QtInfoMsg:
        label = "Info";
        break;
    case QtFatalMsg:
        label = "Fatal";
        break;
    case QtDebugMsg:
    case QtWarningMsg:
        return;
    }
    const QByteArray text = message.toLocal8Bit();
    std::fprintf(stderr, "%s: %s (%s:%u, %s)\n", label, text.constData(), Text(context.file), unsigned(context.line),
                 Text(context.function));
    if (type == QtFatalMsg)
        std::abort();
}
