#pragma once

// Client work that needs the server, packaged as a request: name=value arguments (the caller's and
// the standard ones that identify it), a background action that runs on the request thread
// (typically one command exchange with the server) and a foreground action that delivers the
// outcome. Requests are queued per session; one request thread takes them one at a time, and a
// session's next request starts only after the previous one's foreground action called Done.
//
// Session 0 is the primary main object's, 1 the secondary's ("is_evk_secondary"). In the client
// library ("vornapi") and in programs without a QApplication every foreground action runs on the
// request thread; otherwise it runs on the main thread through the session's listener.
//
// A session whose main object is a main window has a status strip (EVKStatusBar): while its
// requests are queued the activity light is on and one busy cursor shows, a failed request's
// message appears in the strip and in a message box, and the strip empties when the queue does.

#include "evk/evkcommon/evkcancellable.h"
#include "evk/evkcommon/evkerror.h"
#include "evk/evkcommon/evkparsedargs.h"

#include <QEvent>
#include <QPixmap>
#include <QPointer>
#include <QString>

#include <atomic>
#include <vector>

class EVKRequestListener;
class EVKStatusBar;
class QObject;
class QWidget;

class EVKRequest : public QEvent, public EVKCancellable
{
public:
    // Registered once (1000 when that is free).
    static const QEvent::Type kType;

    // For the session of the object's main object; the standard arguments follow the given ones.
    EVKRequest(QObject* object, const std::vector<QString>& args);
    ~EVKRequest() override;

    EVKRequest(const EVKRequest&) = delete;
    EVKRequest& operator=(const EVKRequest&) = delete;

    virtual void ForegroundThreadAction() = 0;
    virtual void BackgroundThreadAction() = 0;

    // args followed by "_host_name_", "_user_name_", "_session_name_", "_user_id_",
    // "computer_key", "session_ix" and "tzoffsetmins" of the object's main object.
    static std::vector<QString> StdArgs(QObject* object, const std::vector<QString>& args);

    // Queues the request for its session; from now on the framework owns it.
    void Dispatch();
    // First call of every foreground action: the session's next request may start.
    void Done();
    // Tells the user of a program with windows about theError: the strip's status text, and a
    // message box unless the request was aborted or cancelled.
    void ReportError(bool showStatusText, bool showMessageBox);

    // The body of the request thread.
    static void thread_with_exceptions();
    // Sets up request processing for the main object's session (session 0 starts the thread);
    // a main object that is a widget gets the session's status strip.
    static void Start(QObject* mainObject);
    // The client socket's transfer and compression progress go to the session's strip.
    static void Started(QObject* mainObject);
    // Ends request processing for the session; session 0 waits at most theStopWaitMs for the
    // thread. Requests that have not started are dropped. The session's strip goes.
    static void Stop(QObject* mainObject);
    // Waits at most theStopWaitMs for a request thread that Stop left finishing its request; true
    // once it has ended. For after the client connections are gone, which ends a command it waits
    // for, and before what its request refers to goes.
    static bool WaitForThread();
    // Drops the session's waiting requests and aborts the running command.
    static void Abort(QObject* object);
    // No request queued in either session and no server notification pending.
    static bool IsQuiesce();
    // No request queued in the session (0 or 1).
    static bool IsSessionIdle(int session);

    static void SetActiveWidget(QWidget* widget);
    static void ClearActiveWidget(QWidget* widget);
    // The session's active widget; null when the widget's session has no main window.
    static QWidget* GetActiveWidget(QWidget* widget);

    // The widget's session strip, for a session with a main window (primary thread). Progress
    // from "stage", "pct" (-1: none) and "items": pct and items 0 show a busy bar.
    static void SetProgress(QWidget* widget, const std::vector<QString>& args);
    static void SetStatusConnectedPixmap(QWidget* widget, const QPixmap& pixmap);
    // Empty for 0, "1 item selected" or "<count> items selected", followed by the suffix.
    static void SetSelectionCount(QWidget* widget, int count, const QString& suffix);

    int theSessionIndex;
    std::vector<QString> theRequestArgs;
    bool theDecodeReply;
    std::vector<QString> theReplyArgs;
    EVKParsedArgs theReply;
    EVKError theError;
    QObject* theMainObject;
    bool theBackgroundDone;

    // Whether the client is connected to its default server; written by EVKSetStatusConnected.
    static std::atomic<bool> theConnected;
    static int theStopWaitMs;
    static QPointer<QWidget> theActiveWidget[2];
    // The status strip of each session; only for a main object that is a widget.
    static QPointer<EVKStatusBar> theEVKStatusBar[2];

private:
    void RunBackground();
    void RunForeground();
    static void StartStrip(int session, QWidget* mainWidget, EVKRequestListener* sessionListener);
};

// Records the client's connection state (also for a null object); a widget's strip shows it.
// Any thread: the strip is changed on the primary thread.
void EVKSetStatusConnected(QObject* object, bool connected);
// done of total at the stage, on the widget's strip; a percentage shown already is not shown
// again, and done -1 shows no progress.
void EVKSetStatusProgress(QWidget* widget, int done, int total, const QString& stage);
