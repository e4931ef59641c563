#include "evk/client/evkmainwindow.h"

#include "evk/evkcommon/evkstart.h"

Qt::HANDLE EVKMainWindow::theMainThread = nullptr;

namespace {
bool theLoginOff = false;
}

EVKMainWindow::EVKMainWindow(QWidget* parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags)
{
    EVKMainObjectInit(this);
}

void EVKMainObjectInit(QObject*)
{
    evkMainObjectInitCalled = true;
}

void EVKNoLogin()
{
    theLoginOff = true;
}

QObject* EVKGetMainObject(QObject* object)
{
    for (QObject* candidate = object; candidate; candidate = candidate->parent()) {
        if (qobject_cast<QMainWindow*>(candidate))
            return candidate;
    }
    return theEVKMainObject;
}

bool EVKIsPrimaryThread()
{
    return QThread::currentThreadId() == EVKMainWindow::theMainThread;
}
