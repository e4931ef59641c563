#pragma once

#include "platform/onscreenkeyboard.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QString>
#include <QStringList>

// The on-screen keyboard onboard, over its D-Bus interface on the session bus (org.onboard.Onboard,
// /org/onboard/Onboard/Keyboard: Show, Hide, ToggleVisible and the Visible property). A request
// while it does not run starts it first, from an argument list without a shell, and waits up to
// startTimeoutMs for its interface. Without the program it is unavailable and the log names the
// Debian package to install, once. Every call waits at most timeoutMs. Thread-safe.
class OnboardKeyboard : public OnScreenKeyboard
{
public:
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
    bool installed() const;
    bool running() const;
    bool start();
    bool call(const char* method);

    QMutex theStartMutex;
    QDeadlineTimer theStartDeadline; // while it runs out, a start is under way
    QMutex theLogMutex;
    bool theMissingLogged = false;
};
