#include "tools/kbdviewer/keyboardviewer.h"

#include "platform/commandwords.h"
#include "platform/keyboard/keyboardviewersources.h"
#include "platform/keyboard/onboardkeyboard.h"

#include <QCoreApplication>
#include <QThread>

#include <memory>

namespace {
const char* const kUsage =
    "Usage: kbdviewer\n"
    "Shows the on-screen keyboard (onboard), or hides it when it is shown; \"VORN Gestures\" runs\n"
    "it. It takes no words.\n"
    "  -h, --help  this text\n"
    "Exit status: 0 when the keyboard was shown or hidden; 1 when it is not available or did not\n"
    "answer; 2 for a word.\n";
}

int main(int argc, char** argv)
{
    if (const std::optional<int> answer =
            CommandWords(QStringLiteral("kbdviewer"), QString::fromLatin1(kUsage)).check(CommandWords::of(argc, argv)))
        return *answer;
    // The session bus connection wants an application object.
    QCoreApplication application(argc, argv);
    KeyboardViewerSources sources;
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
