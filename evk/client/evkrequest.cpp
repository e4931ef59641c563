#include "evk/client/evkrequest.h"

#include "evk/client/evkmainobject.h"
#include "evk/client/evkrequestlistener.h"
#include "evk/client/evkrequestthread.h"
#include "evk/client/evkstatusbar.h"
#include "evk/client/evkwaitcursor.h"
#include "evk/client/evkwidgethelpers.h"
#include "evk/client/msgbox.h"
#include "evk/client/statusbartextrequest.h"
#include "evk/evkcomms/clientsocket.h"
#include "evk/evkcomms/serversocket.h"
#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkassert.h"
#include "evk/evkcommon/evkfileutils.h"
#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/evkutils.h"
#include "evk/evkcommon/tsanannotations.h"

#include <QApplication>
#include <QHostInfo>
#include <QLabel>
#include <QMainWindow>
#include <QMutex>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QWaitCondition>

#include <algorithm>
#include <deque>
#include <new>

std::atomic<bool> EVKRequest::theConnected{false};
int EVKRequest::theStopWaitMs = 5000;
QPointer<QWidget> EVKRequest::theActiveWidget[2];
QPointer<EVKStatusBar> EVKRequest::theEVKStatusBar[2];

namespace {
// Never destroyed: a condition cannot be destroyed while the request thread waits on it, a
// program may end without stopping request processing, and a request thread that Stop let go
// may still be finishing its request while the process ends.
QMutex& theRequestMutex = *new QMutex;
QWaitCondition& theRequestCondition = *new QWaitCondition;
std::deque<EVKRequest*>* const theRequests = new std::deque<EVKRequest*>[2];
// The request the request thread is busy with: its background action, then a foreground action
// that runs on that thread.
EVKRequest* theRunningRequest = nullptr;
// Request processing was stopped: nothing would ever run a request queued now.
bool theProcessingStopped = false;
EVKRequestListener* listener[2] = {nullptr, nullptr};
// The one busy cursor of a window program while requests are queued; primary thread only.
EVKWaitCursor* waitCursor = nullptr;

const char* const kBusyIcon = ":/images/Light_Green_Round_16_n_p.png";
const char* const kIdleIcon = ":/images/blank_16.png";
const char* const kConnectedImage = ":/images/Network_Drive_16_n_p.png";
const char* const kDisconnectedImage = ":/images/Disconnect_Network_16_n_p.png";

EVKRequestThread& theRequestThread()
{
    static EVKRequestThread* thread = new EVKRequestThread; // ends with the process
    return *thread;
}

int sessionOf(const QObject* mainObject)
{
    return mainObject && mainObject->property("is_evk_secondary").toBool() ? 1 : 0;
}

int widgetSession(QWidget* widget, bool& hasWindow)
{
    QMainWindow* window = _EVKGetMainWindow(widget);
    hasWindow = window != nullptr;
    return sessionOf(window);
}

// The strip of the widget's session, when that session has a main window.
EVKStatusBar* stripOf(QWidget* widget)
{
    bool hasWindow = false;
    const int session = widgetSession(widget, hasWindow);
    return hasWindow ? EVKRequest::theEVKStatusBar[session].data() : nullptr;
}

void removeBusyCursor()
{
    delete waitCursor;
    waitCursor = nullptr;
}

// The first request of an idle session of a window program lights the strip.
void showBusy(int session)
{
    if (EVKStatusBar* strip = EVKRequest::theEVKStatusBar[session])
        strip->theWorking->setIcon(QIcon(QString::fromLatin1(kBusyIcon)));
    if (!waitCursor)
        waitCursor = new EVKWaitCursor;
}

// The last request of a session is done. The status text goes with the work it described, but
// a status text's own request leaves it: it would otherwise clear the text it has just shown.
void showIdle(int session, bool clearText)
{
    if (EVKStatusBar* strip = EVKRequest::theEVKStatusBar[session]) {
        strip->theWorking->setIcon(QIcon(QString::fromLatin1(kIdleIcon)));
        RaiseStackPageWith(strip->theBlankProgress);
        if (clearText)
            strip->theLabel->clear();
    }
    removeBusyCursor();
}

void showStage(QLabel* label, const QString& stage)
{
    label->setText(stage);
    label->setFixedWidth(label->fontMetrics().boundingRect(stage).width() + 6);
}

bool allQueuesEmpty()
{
    QMutexLocker lock(&theRequestMutex);
    return theRequests[0].empty() && theRequests[1].empty();
}

QString propertyText(const QObject* object, const char* name)
{
    return object ? object->property(name).toString() : QString();
}

// The next request whose background action has not run: session 1's before session 0's.
EVKRequest* nextCandidate()
{
    EVKRequest* candidate = nullptr;
    for (int session = 0; session < 2; ++session) {
        if (!theRequests[session].empty() && !theRequests[session].front()->theBackgroundDone)
            candidate = theRequests[session].front();
    }
    return candidate;
}

bool foregroundOnMainThread()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) && _EVKGetProgramNameBase() != QLatin1String("vornapi");
}

void deleteAll(std::vector<EVKRequest*>& requests)
{
    for (EVKRequest* request : requests)
        delete request;
    requests.clear();
}
}

const QEvent::Type EVKRequest::kType = QEvent::Type(QEvent::registerEventType(QEvent::User));

EVKRequest::EVKRequest(QObject* object, const std::vector<QString>& args)
    : QEvent(kType)
    , theRequestArgs(StdArgs(object, args))
    , theDecodeReply(false)
    , theMainObject(EVKGetMainObject(object))
    , theBackgroundDone(false)
{
    theSessionIndex = sessionOf(theMainObject);
}

// A request dropped from its queue takes the busy cursor with it once nothing is queued; the
// cursor stays while other requests wait, so that it shows for as long as the session is busy.
EVKRequest::~EVKRequest()
{
    if (EVKIsPrimaryThread() && waitCursor && allQueuesEmpty())
        removeBusyCursor();
}

std::vector<QString> EVKRequest::StdArgs(QObject* object, const std::vector<QString>& args)
{
    const QObject* main = EVKGetMainObject(object);
    std::vector<QString> all = args;
    const QByteArray session = qgetenv("SESSIONNAME");
    EVKArgs::MakeArg(all, QStringLiteral("_host_name_"), QHostInfo::localHostName());
    EVKArgs::MakeArg(all, QStringLiteral("_user_name_"), propertyText(main, "evkloggedinfullname"));
    EVKArgs::MakeArg(all, QStringLiteral("_session_name_"), QString::fromLocal8Bit(session.constData()));
    EVKArgs::MakeArg(all, QStringLiteral("_user_id_"), propertyText(main, "evkloggedindbid"));
    EVKArgs::MakeArg(all, QStringLiteral("computer_key"), propertyText(main, "evkcomputerkey"));
    EVKArgs::MakeArg(all, QStringLiteral("session_ix"), main == EVKGetMainObject1() ? QStringLiteral("0") : QStringLiteral("1"));
    EVKArgs::MakeArg(all, QStringLiteral("tzoffsetmins"), propertyText(main, "tzoffsetmins"));
    return all;
}

void EVKRequest::Dispatch()
{
    QMainWindow* window = _EVKGetMainWindow(theMainObject);
    // Status texts keep their place among the session's requests.
    if (window && !dynamic_cast<StatusBarTextRequest*>(this)) {
        std::vector<QString> args;
        EVKArgs::MakeArg(args, QStringLiteral("text"), QString());
        (new StatusBarTextRequest(window, args))->Dispatch();
    }
    bool dropped = false;
    bool firstOfSession = false;
    {
        QMutexLocker lock(&theRequestMutex);
        dropped = theProcessingStopped;
        if (!dropped) {
            firstOfSession = theRequests[theSessionIndex].empty();
            theRequests[theSessionIndex].push_back(this);
        }
    }
    if (dropped) {
        delete this; // tells its waiter, as a request dropped by Stop does
        return;
    }
    // Outside the lock: the request thread woken under it would at once block on it again. Its
    // foreground action, on this thread, cannot come before the strip is lit.
    theRequestCondition.wakeAll();
    if (window && firstOfSession && EVKIsPrimaryThread())
        showBusy(theSessionIndex);
}

void EVKRequest::Done()
{
    bool idle = false;
    {
        QMutexLocker lock(&theRequestMutex);
        std::deque<EVKRequest*>& queue = theRequests[theSessionIndex];
        EVK_ASSERT(!queue.empty() && queue.front() == this);
        queue.pop_front();
        idle = queue.empty();
    }
    theRequestCondition.wakeAll();
    if (idle && EVKIsPrimaryThread() && _EVKGetMainWindow(theMainObject))
        showIdle(theSessionIndex, !dynamic_cast<StatusBarTextRequest*>(this));
}

void EVKRequest::ReportError(bool showStatusText, bool showMessageBox)
{
    const QString message = theError;
    QMainWindow* window = _EVKGetMainWindow(theMainObject);
    if (EVKIsPrimaryThread())
        removeBusyCursor();
    if (window && showStatusText) {
        std::vector<QString> args;
        EVKArgs::MakeArg(args, QStringLiteral("text"), message);
        (new StatusBarTextRequest(window, args))->Dispatch();
    }
    if (message == QLatin1String("Aborted") || !showMessageBox || message == QLatin1String("Cancelled by user"))
        return;
    if (message == QLatin1String("System busy (integrate lock)")) {
        EVKSleep(2000);
        return;
    }
    // Shows nothing in a window-less program.
    QWidget* parent = theActiveWidget[theSessionIndex] ? theActiveWidget[theSessionIndex].data() : window;
    MsgBox::warning(parent, message, EVKArgs::NamedArg(theError, QStringLiteral("file"), true),
                    EVKArgs::NamedArg(theError, QStringLiteral("line"), true).toULong());
}

void EVKRequest::thread_with_exceptions()
{
    for (;;) {
        EVKRequest* request = nullptr;
        {
            QMutexLocker lock(&theRequestMutex);
            if (!theRequestThread().theRunning)
                return;
            request = nextCandidate();
            if (!request) {
                theRequestCondition.wait(&theRequestMutex);
                if (!theRequestThread().theRunning)
                    return;
                request = nextCandidate();
            }
            theRunningRequest = request;
        }
        if (!request)
            continue;
        request->RunBackground();
        request->RunForeground();
    }
}

void EVKRequest::RunBackground()
{
    try {
        BackgroundThreadAction();
    } catch (const std::bad_alloc&) {
        theError = EVKError(QStringLiteral("Out of memory"), QStringLiteral("../client/request"), 169);
    } catch (const EVKError& error) {
        theError = error;
    } catch (...) {
        theError = EVKError(QStringLiteral("Unexpected error"), QStringLiteral(__FILE__), __LINE__);
    }
    if (!theError && theDecodeReply) {
        try {
            EVKArgs::FromByteArray(theReply.Raw(), theReplyArgs);
        } catch (const EVKError& malformed) {
            theError = malformed;
        }
    }
}

void EVKRequest::RunForeground()
{
    const bool onMainThread = foregroundOnMainThread();
    {
        QMutexLocker lock(&theRequestMutex);
        theBackgroundDone = true;
        if (onMainThread) {
            theRunningRequest = nullptr;
            // Posted under the lock, so that Stop, which takes a posted request out of its queue
            // and then deletes it with the listener, never meets a listener that is going.
            if (EVKRequestListener* target = listener[theSessionIndex]) {
                EVK_HAPPENS_BEFORE(this);
                QCoreApplication::postEvent(target, this); // Qt deletes it after delivery
                return;
            }
            // Request processing ended meanwhile: nothing runs it on the main thread any more,
            // and this thread must not. It goes as a dropped request does, telling its waiter.
            std::deque<EVKRequest*>& queue = theRequests[theSessionIndex];
            queue.erase(std::remove(queue.begin(), queue.end(), this), queue.end());
        }
    }
    if (!onMainThread) {
        // Still the running request: Stop leaves it in its queue for the Done it calls.
        ForegroundThreadAction();
        QMutexLocker lock(&theRequestMutex);
        theRunningRequest = nullptr;
    }
    delete this;
}

void EVKRequest::Start(QObject* mainObject)
{
    EVKLog(EVKLog::Trc) << "EVKRequest::Start()";
    const int session = sessionOf(mainObject);
    QWidget* widget = qobject_cast<QWidget*>(mainObject);
    EVKRequestListener* created = new EVKRequestListener(EVKGetMainObject(widget));
    {
        QMutexLocker lock(&theRequestMutex);
        delete listener[session];
        listener[session] = created;
    }
    if (widget)
        StartStrip(session, widget, created);
    if (session != 0)
        return;
    QMutexLocker lock(&theRequestMutex);
    theProcessingStopped = false;
    theRequestThread().theRunning = true;
    theRequestThread().start(QThread::InheritPriority);
}

void EVKRequest::StartStrip(int session, QWidget* mainWidget, EVKRequestListener* sessionListener)
{
    delete theEVKStatusBar[session].data();
    EVKStatusBar* strip = new EVKStatusBar(mainWidget);
    theEVKStatusBar[session] = strip;
    if (QMainWindow* window = qobject_cast<QMainWindow*>(mainWidget))
        window->statusBar()->addPermanentWidget(strip);
    RaiseStackPageWith(strip->theBlankProgress);
    strip->theDBNameLabel->clear();
    strip->theSelectionCount->clear();
    QObject::connect(strip->theWorking, &QPushButton::clicked, sessionListener, &EVKRequestListener::OnAbort);
}

void EVKRequest::Started(QObject* mainObject)
{
    EVKLog(EVKLog::Trc) << "EVKRequest::Started()";
    ClientSocket* socket = ClientSocket::PrimaryInstance();
    EVKStatusBar* strip = qobject_cast<QWidget*>(mainObject) ? theEVKStatusBar[sessionOf(mainObject)].data() : nullptr;
    if (!socket || !strip)
        return;
    QObject::connect(socket, &ClientSocket::evkSigFileProgress, strip, &EVKStatusBar::OnFileProgress);
    QObject::connect(socket, &ClientSocket::evkSigCompressProgress, strip, &EVKStatusBar::OnCompressProgress);
}

void EVKRequest::Stop(QObject* mainObject)
{
    EVKLog(EVKLog::Trc) << "EVKRequest::Stop()";
    const int session = sessionOf(mainObject);
    if (session == 0) {
        {
            QMutexLocker lock(&theRequestMutex);
            theRequestThread().theRunning = false;
            theProcessingStopped = true;
            theRequestCondition.wakeAll();
        }
        WaitForThread();
    }
    std::vector<EVKRequest*> dropped;
    EVKRequestListener* gone = nullptr;
    {
        QMutexLocker lock(&theRequestMutex);
        std::deque<EVKRequest*>& queue = theRequests[session];
        for (auto it = queue.begin(); it != queue.end();) {
            if (*it == theRunningRequest) {
                ++it; // it finishes on the request thread, which calls its Done
                continue;
            }
            // Done in the background and not running: its foreground action waits in the
            // listener, and goes with the listener.
            if (!(*it)->theBackgroundDone)
                dropped.push_back(*it);
            it = queue.erase(it);
        }
        gone = listener[session];
        listener[session] = nullptr;
    }
    // Each dropped request tells its waiter that it will not run.
    deleteAll(dropped);
    delete gone;
    delete theEVKStatusBar[session].data();
}

bool EVKRequest::WaitForThread()
{
    if (!theRequestThread().wait(theStopWaitMs))
        return false;
    EVK_HAPPENS_AFTER(&theRequestThread());
    return true;
}

void EVKRequest::Abort(QObject* object)
{
    const int session = sessionOf(EVKGetMainObject(object));
    std::vector<EVKRequest*> dropped;
    {
        QMutexLocker lock(&theRequestMutex);
        std::deque<EVKRequest*>& queue = theRequests[session];
        while (queue.size() > 1) {
            dropped.push_back(queue.back());
            queue.pop_back();
        }
    }
    deleteAll(dropped);
    if (ClientSocket* socket = ClientSocket::PrimaryInstance())
        socket->AbortCommand();
}

bool EVKRequest::IsQuiesce()
{
    QMutexLocker lock(&theRequestMutex);
    return theRequests[0].empty() && theRequests[1].empty() && !gNotificationPending;
}

bool EVKRequest::IsSessionIdle(int session)
{
    QMutexLocker lock(&theRequestMutex);
    return theRequests[session == 1 ? 1 : 0].empty();
}

void EVKRequest::SetActiveWidget(QWidget* widget)
{
    bool hasWindow = false;
    const int session = widgetSession(widget, hasWindow);
    if (hasWindow)
        theActiveWidget[session] = widget;
}

void EVKRequest::ClearActiveWidget(QWidget* widget)
{
    bool hasWindow = false;
    const int session = widgetSession(widget, hasWindow);
    if (hasWindow)
        theActiveWidget[session] = nullptr;
}

QWidget* EVKRequest::GetActiveWidget(QWidget* widget)
{
    bool hasWindow = false;
    const int session = widgetSession(widget, hasWindow);
    return hasWindow ? theActiveWidget[session] : nullptr;
}

void EVKRequest::SetProgress(QWidget* widget, const std::vector<QString>& args)
{
    static int currentProgress = 0;
    EVKStatusBar* strip = stripOf(widget);
    if (!strip)
        return;
    const QString stage = EVKArgs::NamedArg(args, QStringLiteral("stage"), true);
    const int pct = EVKArgs::NamedArg(args, QStringLiteral("pct"), true).toInt();
    const int items = EVKArgs::NamedArg(args, QStringLiteral("items"), true).toInt();
    QProgressBar* bar = strip->theMainProgressBar;
    if (pct == 0 && items == 0) {
        RaiseStackPageWith(bar);
        showStage(strip->theLabel, stage);
        bar->setRange(0, 0); // busy
        strip->theLabel->show();
        return;
    }
    if (items != 0 && bar->maximum() == 0)
        bar->setRange(0, 100);
    if (pct < 0) {
        RaiseStackPageWith(strip->theBlankProgress);
        strip->theLabel->hide();
        currentProgress = pct;
    } else if (items != 0 && pct != currentProgress) {
        RaiseStackPageWith(bar);
        strip->theLabel->show();
        bar->setValue(pct);
        showStage(strip->theLabel, stage);
        currentProgress = pct;
    }
}

void EVKRequest::SetStatusConnectedPixmap(QWidget* widget, const QPixmap& pixmap)
{
    if (EVKStatusBar* strip = stripOf(widget))
        strip->theConnectedPixLabel->setPixmap(pixmap);
}

void EVKRequest::SetSelectionCount(QWidget* widget, int count, const QString& suffix)
{
    EVKStatusBar* strip = stripOf(widget);
    if (!strip)
        return;
    QString text;
    if (count == 1)
        text = QString::fromUtf8(::tr("1 item selected")) + suffix;
    else if (count != 0)
        text = QString::fromUtf8(::tr("%1 items selected")).arg(count) + suffix;
    strip->theSelectionCount->setText(text);
}

void EVKSetStatusConnected(QObject* object, bool connected)
{
    EVKRequest::theConnected = connected;
    QWidget* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return;
    // The client socket reports from its own thread; the strip lives on the primary one.
    QMetaObject::invokeMethod(
        widget,
        [widget, connected] {
            EVKRequest::SetStatusConnectedPixmap(
                widget, QPixmap(QString::fromLatin1(connected ? kConnectedImage : kDisconnectedImage)));
        },
        EVKIsPrimaryThread() ? Qt::DirectConnection : Qt::QueuedConnection);
}

void EVKSetStatusProgress(QWidget* widget, int done, int total, const QString& stage)
{
    static int lastShown = -1;
    int pct = 0;
    if (total != 0) {
        pct = int((qint64(done) * 100 + 100) / total);
        if (done >= 0 && pct == lastShown)
            return;
    }
    const int value = done < 0 ? -1 : pct;
    std::vector<QString> args;
    EVKArgs::MakeArg(args, QStringLiteral("pct"), QString::number(value));
    EVKArgs::MakeArg(args, QStringLiteral("items"), QString::number(total));
    EVKArgs::MakeArg(args, QStringLiteral("stage"), stage);
    EVKRequest::SetProgress(widget, args);
    QCoreApplication::processEvents();
    lastShown = value;
}
