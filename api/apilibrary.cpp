#include "api/apilibrary.h"

#include "api/apiboundary.h"
#include "api/apieventthread.h"
#include "api/apipostthread.h"
#include "api/apitrace.h"
#include "api/include/vornapi.h"

#include "evk/client/evkrequest.h"
#include "evk/evkcommon/evkstart.h"
#include "evk/evkcomms/clientsocket.h"

#include <QMutex>
#include <QThread>

#include <cstdlib>
#include <mutex>

std::atomic<bool> ApiLibrary::evkOk{false};
std::atomic<bool> ApiLibrary::theFrameworkRunning{false};

namespace {
// The application object keeps the argument vector for its whole life.
char theProgramWord[] = "hxapi";
char* theArguments[] = {theProgramWord, nullptr};

// Open and close never overlap.
QMutex theOpenMutex;

// A callback that opens or closes while another thread does so gives way: that thread waits for
// the event thread the callback runs on, and would never see it end.
bool lockOpenClose(std::unique_lock<QMutex>& lock)
{
    if (qobject_cast<APIEventThread*>(QThread::currentThread()))
        return lock.try_lock();
    lock.lock();
    return true;
}

void closeAtExit()
{
    ApiLibrary::Close();
}

// A program that returns from main with the library open: it is closed by an exit handler, made
// after the framework's own and so run before it, while the framework is still whole.
void closeAtExitOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { std::atexit(closeAtExit); });
}
}

void ApiLibrary::Open()
{
    std::unique_lock<QMutex> lock(theOpenMutex, std::defer_lock);
    if (!lockOpenClose(lock) || evkOk.load())
        return;
    EVKMain(1, theArguments);
    closeAtExitOnce();
    evkOk = true;
    APIPostThread::Instance(QString());
    ApiTrace() << "Leaving HXApiOpen";
}

void ApiLibrary::Close()
{
    std::unique_lock<QMutex> lock(theOpenMutex, std::defer_lock);
    if (!lockOpenClose(lock) || !evkOk.load())
        return;
    APIPostThread::Finish();
    APIEventThread::Stop();
    theFrameworkRunning = false;
    terminate_with_exceptions();
    // The connection is gone with its socket, which leaves the flag as it last set it.
    EVKSetStatusConnected(nullptr, false);
    ClientSocket::SetConnectionWatcher(QString(), nullptr);
    evkOk = false;
}

void HXApiOpen(void)
{
    NoThrowVoid([] { ApiLibrary::Open(); });
}

void HXApiClose(void)
{
    NoThrowVoid([] { ApiLibrary::Close(); });
}
