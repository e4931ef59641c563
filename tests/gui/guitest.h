#pragma once

// Helpers of the client GUI tests: screenshots for people to look at, and driving windows that
// run modal event loops of their own.

#include "evk/client/evkrequest.h"

#include <QImage>
#include <QProxyStyle>
#include <QSemaphore>
#include <QString>

#include <atomic>
#include <functional>

class QIcon;
class QPixmap;
class QWidget;

namespace guitest {

// Starts the framework in this process as a program of application type 1 with the framework
// main window (TestFramework's private root, no login, no client connection), with the caption
// "VORN Client". Once, from initTestCase.
void startWindowProgram();
// The same connected to a framework server in this process (ServerFixture) whose database
// objects GuiDispatcher answers; with login on, the main window's initialisation starts it.
void startWindowProgramWithServer(bool login);

// The login-screen hook's calls of windows that are not the framework's: "<object name>:<0|1>;".
QString& loginScreenCalls();

// Images compared as 32-bit ARGB: an icon at a size, a pixmap, a resource under ":/images/".
QImage imageOf(const QIcon& icon, int size);
QImage imageOf(const QPixmap& pixmap);
QImage resourceImage(const char* name);

// Counts the polish calls of the widgets it styles.
class PolishCounter : public QProxyStyle
{
public:
    using QProxyStyle::polish;
    void polish(QWidget* widget) override;
    int polished = 0;
};

// Saves the widget's grab as <build folder>/screenshots/<name>.png; false on failure.
bool screenshot(QWidget* widget, const QString& name);

// How runLoop ended.
enum class LoopEnd { Done, Quit, TimedOut };

// Runs the application's event loop (as a program does) until done() holds, the program quits
// it, or the time runs out. done() is polled every 10 ms, also inside modal dialogs' loops; it
// should hold only when no dialog is open. exitCode receives the loop's code when not null.
LoopEnd runLoop(const std::function<bool()>& done, int timeoutMs = 15000, int* exitCode = nullptr);

// Runs action once ready() holds, from a timer (so also inside a modal dialog's loop); gives up
// after timeoutMs.
void when(const std::function<bool()>& ready, const std::function<void()>& action, int timeoutMs = 15000);
// Drops every when() still waiting: call it from cleanup(), since their actions may refer to a
// test function's locals.
void cancelPending();

// A request of the given object's session whose background action waits for its gate (when
// given) and then fails with error (when not empty); it records what became of it.
class ScriptedRequest : public EVKRequest
{
public:
    struct Trace
    {
        std::atomic<bool> backgroundStarted{false};
        std::atomic<bool> foreground{false};
        std::atomic<bool> deleted{false};
    };
    ScriptedRequest(QObject* object, Trace& trace, QSemaphore* gate = nullptr, const QString& error = QString());
    ~ScriptedRequest() override;

    void BackgroundThreadAction() override;
    void ForegroundThreadAction() override;

private:
    Trace& theTrace;
    QSemaphore* theGate;
    QString theFailure;
};

// The active modal widget of type T, or null.
template <class T>
T* activeModal();

} // namespace guitest

#include <QApplication>

template <class T>
T* guitest::activeModal()
{
    return qobject_cast<T*>(QApplication::activeModalWidget());
}
