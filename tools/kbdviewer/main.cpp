#include "tools/kbdviewer/keyboardviewer.h"

#include "platform/atspi/onboardkeyboard.h"
#include "platform/x11/xkbinputsources.h"

#include <QCoreApplication>
#include <QThread>

#include <memory>

int main(int argc, char** argv)
{
    // The session bus connection wants an application object.
    QCoreApplication application(argc, argv);
    XkbInputSources sources;
    OnboardKeyboard keyboard;
    InputSources::setInstance(&sources);
    OnScreenKeyboard::setInstance(&keyboard);
    // The keyboard is asked and waited for on a thread of its own, which gets its answer; this
    // one runs the event loop on which the keyboard follows onboard.
    int status = 1;
    std::unique_ptr<QThread> viewer(QThread::create([&status] { status = KeyboardViewer::show(); }));
    QObject::connect(viewer.get(), &QThread::finished, &application, &QCoreApplication::quit);
    viewer->start();
    application.exec();
    viewer->wait();
    OnScreenKeyboard::setInstance(nullptr);
    InputSources::setInstance(nullptr);
    return status;
}
