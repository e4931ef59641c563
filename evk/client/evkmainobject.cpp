#include "evk/client/evkmainobject.h"

#include "evk/client/altkeymonitor.h"
#include "evk/client/evkloginrequest.h"
#include "evk/client/evkmainwindow.h"
#include "evk/client/evkrequest.h"
#include "evk/evkcomms/clientcommsthread.h"
#include "evk/evkcomms/clientsocket.h"
#include "evk/evkcommon/evkassert.h"
#include "evk/evkcommon/evkhooks.h"
#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evkstart.h"

#include <QMainWindow>
#include <QVariant>
#include <QWidget>

namespace {
bool theNoLogin = false;
bool theNoLeftPane = false;
}

QObject* EVKGetMainObject(QObject* object)
{
    for (QObject* candidate = object; candidate; candidate = candidate->parent()) {
        if (qobject_cast<QMainWindow*>(candidate))
            return candidate;
    }
    return theEVKMainObject;
}

void EVKNoLogin()
{
    theNoLogin = true;
}

void EVKNoLeftPane()
{
    theNoLeftPane = true;
}

bool EVKIsNoLeftPane()
{
    return theNoLeftPane;
}

void EVKMainObjectInit(QObject* mainObject)
{
    evkMainObjectInitCalled = true;
    if (!qobject_cast<QMainWindow*>(mainObject))
        return;
    mainObject->installEventFilter(AltKeyMonitor::Instance());
    QMainWindow* window = _EVKGetMainWindow(mainObject);
    EVKMainWindow* framework = qobject_cast<EVKMainWindow*>(window);
    if (theNoLogin) {
        if (framework)
            framework->HideLoginScreen();
        return;
    }
    if (!ClientSocket::theAutoLoginAs.isEmpty()) {
        // The client socket logs in by itself once it is connected.
        if (framework)
            framework->ShowLoginScreen();
        else
            EVKShowLoginScreenOverload(window, true);
        return;
    }
    EVKLoginRequest::EnterLoginMode(mainObject);
}

void EVKMainObjectDestroy(QObject* mainObject)
{
    ClientCommsTerminate();
    if (mainObject)
        mainObject->removeEventFilter(AltKeyMonitor::Instance());
    EVKRequest::Stop(mainObject);
}

QMainWindow* _EVKGetMainWindow1()
{
    return qobject_cast<QMainWindow*>(theEVKMainObject);
}

QMainWindow* _EVKGetMainWindow2()
{
    return qobject_cast<QMainWindow*>(theEVKMainObject2);
}

QMainWindow* _EVKGetMainWindow(QObject* object)
{
    return qobject_cast<QMainWindow*>(EVKGetMainObject(object));
}

namespace {
QVariant mainProperty(QObject* object, const char* name)
{
    const QObject* main = EVKGetMainObject(object);
    return main ? main->property(name) : QVariant();
}
}

QString EVKGetLoggedInName(QObject* object)
{
    return mainProperty(object, "evkloggedinname").toString();
}

QString EVKGetLoggedInId(QObject* object)
{
    return mainProperty(object, "evkloggedindbid").toString();
}

bool EVKIsLoggedInAdmin(QWidget* widget)
{
    return mainProperty(widget, "evkloggedinisadmin").toBool();
}
