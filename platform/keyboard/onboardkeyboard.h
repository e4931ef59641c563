#pragma once

#include "platform/onscreenkeyboard.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <memory>

class OnboardWatcher;

// The on-screen keyboard onboard, over its D-Bus interface on the session bus (org.onboard.Onboard,
// /org/onboard/Onboard/Keyboard: Show, Hide, ToggleVisible and the Visible property). Whether it
// runs and shows is followed on the bus (OnboardWatcher, on the event loop of the thread that
// makes the keyboard), so isAvailable and isVisible never wait. A request while it does not run
// starts it first, from an argument list without a shell, and waits up to startTimeoutMs for its
// interface; every call waits at most timeoutMs. A request made on the main thread waits for
// nothing: it goes to the keyboard's own request thread, in order, and answers true when it was
// handed on (a failure is logged there). Without the program it is unavailable and the log names
// the Debian package to install, once. Thread-safe.
class OnboardKeyboard : public OnScreenKeyboard
{
public:
    OnboardKeyboard();
    ~OnboardKeyboard() override;

    bool isAvailable() override;
    bool isVisible() override;
    bool show() override;
    bool hide() override;
    bool toggle() override;

    // The program and its arguments (tests start a stand-in instead).
    QString program = QStringLiteral("onboard");
    QStringList arguments;
    int timeoutMs = 1000;
    int startTimeoutMs = 5000;

private:
    enum Request { Show, Hide, Toggle };
    bool request(Request request);
    bool perform(Request request);
    bool installed() const;
    bool running() const;
    bool start();
    bool call(const char* method);

    std::unique_ptr<OnboardWatcher> theWatcher;
    QThreadPool theRequests; // one thread: the main thread's requests in the order they came
    QMutex theStartMutex;
    QDeadlineTimer theStartDeadline; // while it runs out, a start is under way
    QMutex theLogMutex;
    bool theMissingLogged = false;
};
