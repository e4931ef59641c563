#include "tools/kbdviewer/keyboardviewer.h"

#include "platform/atspi/onboardkeyboard.h"
#include "platform/x11/xkbinputsources.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    // The session bus connection wants an application object.
    QCoreApplication application(argc, argv);
    XkbInputSources sources;
    OnboardKeyboard keyboard;
    InputSources::setInstance(&sources);
    OnScreenKeyboard::setInstance(&keyboard);
    const int status = KeyboardViewer::show();
    OnScreenKeyboard::setInstance(nullptr);
    InputSources::setInstance(nullptr);
    return status;
}
