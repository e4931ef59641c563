/*
 * Starts the framework for GUI tests and drives its event loops by polling. runLoop() runs the
 * application's loop until a condition holds, while when() arms a timer that acts from whichever
 * loop is running, modal ones included. Waiting when() timers share one parent object, through
 * which cancelPending() finds and deletes them. ScriptedRequest reports its progress through
 * atomics in a Trace that the caller owns.
 */
#include "guitest.h"

#include "guidispatcher.h"
#include "serverfixture.h"
#include "testframework.h"
#include "testhooks.h"

#include "evk/client/evkmainobject.h"
#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evkstart.h"

#include <QCoreApplication>
#include <QDir>
#include <QIcon>
#include <QMainWindow>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

namespace {
const int kPollMs = 10;
const int kTimedOut = 0x7e57;

// The parent of the waiting when() timers.
QObject& pending()
{
    // Created at the first call and owned by the application instance of that moment.
    static QObject* parent = new QObject(QCoreApplication::instance());
    return *parent;
}
}

void guitest::startWindowProgram()
{
    TestFramework::init();
    EVKSetProgramCaption(QStringLiteral("VORN Client"));
    EVKNoLogin();
    TestHooks::createMainObject = [](bool) -> QObject* { return nullptr; }; // the framework's window
    // Static storage keeps both arrays valid after this function returns.
    static char name[] = "guitest";
    static char* argv[] = {name, nullptr};
    EVKExec(1, argv, false, false, false, eEVKAppMainWindow, false, false, false, nullptr);
}

void guitest::startWindowProgramWithServer(bool login)
{
    EVKSetProgramCaption(QStringLiteral("VORN Client"));
    if (!login)
        EVKNoLogin();
    TestHooks::createMainObject = [](bool) -> QObject* { return nullptr; };
    ServerFixture::start(QByteArray(), eEVKAppMainWindow, &GuiDispatcher::Register);
}

QString& guitest::loginScreenCalls()
{
    static QString calls;
    return calls;
}

QImage guitest::imageOf(const QIcon& icon, int size)
{
    return icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage guitest::imageOf(const QPixmap& pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage guitest::resourceImage(const char* name)
{
    return QImage(QStringLiteral(":/images/") + QLatin1String(name)).convertToFormat(QImage::Format_ARGB32);
}

void guitest::PolishCounter::polish(QWidget* widget)
{
    ++polished;
    QProxyStyle::polish(widget);
}

// The program's login-screen hook, for main windows that are not the framework's.
void EVKShowLoginScreenOverload(QMainWindow* window, bool entering)
{
    // A window named orders being entered adds "orders:1;"; a null window adds "null:1;".
    guitest::loginScreenCalls() += QStringLiteral("%1:%2;").arg(window ? window->objectName() : QStringLiteral("null")).arg(entering);
}

bool guitest::screenshot(QWidget* widget, const QString& name)
{
    const QString folder = QString::fromLocal8Bit(qgetenv("VORN_BUILD_DIR")) + QStringLiteral("/screenshots");
    if (!QDir().mkpath(folder))
        return false;
    return widget->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

guitest::LoopEnd guitest::runLoop(const std::function<bool()>& done, int timeoutMs, int* exitCode)
{
    bool finished = false;
    bool timedOut = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The finished test keeps done() from being called again should the timer fire once more
        // before the loops have unwound.
        if (!finished && done()) {
            finished = true;
            QCoreApplication::exit(0);
        }
    });
    poll.start(kPollMs);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [&] {
        timedOut = true;
        QCoreApplication::exit(kTimedOut);
    });
    limit.start(timeoutMs);
    const int code = QCoreApplication::exec();
    if (exitCode)
        *exitCode = code;
    // A condition that held wins over a time limit reached in the same run; when neither flag is
    // set, something else ended the loop.
    if (finished)
        return LoopEnd::Done;
    return timedOut ? LoopEnd::TimedOut : LoopEnd::Quit;
}

void guitest::when(const std::function<bool()>& ready, const std::function<void()>& action, int timeoutMs)
{
    QTimer* timer = new QTimer(&pending());
    QElapsedTimer clock;
    clock.start();
    QObject::connect(timer, &QTimer::timeout, [timer, clock, ready, action, timeoutMs] {
        // Once expired, neither ready() nor action runs: the timer just goes away without a
        // report.
        const bool expired = clock.elapsed() > timeoutMs;
        if (!expired && !ready())
            return;
        // Stopped before action runs, since action may open a modal loop in which the timer would
        // fire again. Without its parent, it is also out of reach of a cancelPending() called from
        // action, which would delete the timer whose slot is running.
        timer->stop();
        timer->setParent(nullptr); // no longer pending
        timer->deleteLater();
        if (!expired)
            action();
    });
    timer->start(kPollMs);
}

void guitest::cancelPending()
{
    qDeleteAll(pending().findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly));
}

guitest::ScriptedRequest::ScriptedRequest(QObject* object, Trace& trace, QSemaphore* gate, const QString& error)
    : EVKRequest(object, {QStringLiteral("mode=scripted")})
    , theTrace(trace)
    , theGate(gate)
    , theFailure(error)
{
}

guitest::ScriptedRequest::~ScriptedRequest()
{
    // The trace is held by reference, so it must outlive the request.
    theTrace.deleted = true;
}

void guitest::ScriptedRequest::BackgroundThreadAction()
{
    theTrace.backgroundStarted = true;
    // Blocks the background thread until the test releases the semaphore; a null gate means no
    // wait.
    if (theGate)
        theGate->acquire();
    if (!theFailure.isEmpty())
        theError = EVKError(theFailure, QStringLiteral("scripted.cpp"), 7);
}

void guitest::ScriptedRequest::ForegroundThreadAction()
{
    Done();
    if (!!theError)
        ReportError(true, true);
    // Set last, so a true flag means Done() and any error report have returned.
    theTrace.foreground = true;
}
