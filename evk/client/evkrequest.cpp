#include "evk/client/evkrequest.h"

#include "evk/client/evkmainwindow.h"
#include "evk/client/evkrequestlistener.h"
#include "evk/client/evkrequestthread.h"
#include "evk/evkcomms/clientsocket.h"
#include "evk/evkcomms/serversocket.h"
#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkassert.h"
#include "evk/evkcommon/evkfileutils.h"
#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/tsanannotations.h"

#include <QApplication>
#include <QHostInfo>
#include <QMainWindow>
#include <QMutex>
#include <QWaitCondition>

#include <deque>
#include <new>

std::atomic<bool> EVKRequest::theConnected{false};
int EVKRequest::theStopWaitMs = 5000;
QWidget* EVKRequest::theActiveWidget[2] = {nullptr, nullptr};

namespace {
// Never destroyed: a condition cannot be destroyed while the request thread waits on it, and a
// program may end without stopping request processing.
QMutex& theRequestMutex = *new QMutex;
QWaitCondition& theRequestCondition = *new QWaitCondition;
std::deque<EVKRequest*> theRequests[2];
// The request whose background action runs now.
EVKRequest* theRunningRequest = nullptr;
// Request processing was stopped: nothing would ever run a request queued now.
bool theProcessingStopped = false;
EVKRequestListener* listener[2] = {nullptr, nullptr};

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

EVKRequest::~EVKRequest() = default;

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
    bool dropped = false;
    {
        QMutexLocker lock(&theRequestMutex);
        dropped = theProcessingStopped;
        if (!dropped)
            theRequests[theSessionIndex].push_back(this);
    }
    if (dropped) {
        delete this; // tells its waiter, as a request dropped by Stop does
        return;
    }
    // Outside the lock: the request thread woken under it would at once block on it again.
    theRequestCondition.wakeAll();
}

void EVKRequest::Done()
{
    QMutexLocker lock(&theRequestMutex);
    std::deque<EVKRequest*>& queue = theRequests[theSessionIndex];
    EVK_ASSERT(!queue.empty() && queue.front() == this);
    queue.pop_front();
    theRequestCondition.wakeAll();
}

void EVKRequest::ReportError(bool, bool showMessageBox)
{
    // The status text and the message box belong to programs with windows.
    const QString message = theError;
    if (message == QLatin1String("Aborted") || !showMessageBox || message == QLatin1String("Cancelled by user"))
        return;
    if (message == QLatin1String("System busy (integrate lock)"))
        EVKSleep(2000);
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
        {
            QMutexLocker lock(&theRequestMutex);
            request->theBackgroundDone = true;
            theRunningRequest = nullptr;
        }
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
    EVKRequestListener* target = nullptr;
    if (foregroundOnMainThread()) {
        QMutexLocker lock(&theRequestMutex);
        target = listener[theSessionIndex];
    }
    if (target) {
        EVK_HAPPENS_BEFORE(this);
        QCoreApplication::postEvent(target, this); // Qt deletes it after delivery
        return;
    }
    ForegroundThreadAction();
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
    if (session != 0)
        return;
    QMutexLocker lock(&theRequestMutex);
    theProcessingStopped = false;
    theRequestThread().theRunning = true;
    theRequestThread().start(QThread::InheritPriority);
}

void EVKRequest::Started(QObject*)
{
    // The transfer progress display belongs to programs whose main object is a widget.
    EVKLog(EVKLog::Trc) << "EVKRequest::Started()";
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
        if (theRequestThread().wait(theStopWaitMs))
            EVK_HAPPENS_AFTER(&theRequestThread());
    }
    std::vector<EVKRequest*> dropped;
    EVKRequestListener* gone = nullptr;
    {
        QMutexLocker lock(&theRequestMutex);
        std::deque<EVKRequest*>& queue = theRequests[session];
        for (auto it = queue.begin(); it != queue.end();) {
            if (*it == theRunningRequest) {
                ++it; // it finishes on the request thread
                continue;
            }
            // One whose foreground action waits in the listener goes with the listener.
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

void EVKSetStatusConnected(QObject*, bool connected)
{
    // The connected pixmap of a widget's status bar belongs to programs with windows.
    EVKRequest::theConnected = connected;
}
