#pragma once

// The main object of a session and the small process-wide services around it: which main object
// an object belongs to, the login switches a program sets before the framework starts, the
// main object's initialisation (which decides whether the login runs), the primary-thread test
// and the logged-in user's properties. Window-less programs use them as much as windowed ones.

#include "evk/evkcommon/evkprimarythread.h"

#include <QString>

class QMainWindow;
class QObject;
class QWidget;

// The nearest QMainWindow on the object's parent chain (the object itself included); session 0's
// main object when there is none or the object is null. Null only before that main object exists.
QObject* EVKGetMainObject(QObject* object);

// Before the framework starts: no login step for main windows.
void EVKNoLogin();
// Before the main window is built: the framework main window hides its navigation pane.
void EVKNoLeftPane();
bool EVKIsNoLeftPane();

// Records the call; for a main window it installs the Alt-key monitor and shows the content, the
// login screen or starts the login, as the switches and the automatic login name say.
void EVKMainObjectInit(QObject* mainObject);
// Undoes the initialisation at shutdown: client comms, the monitor, the request session.
void EVKMainObjectDestroy(QObject* mainObject);

// The main windows of session 0, of session 1 and of the object's session; null for a main
// object that is not a window.
QMainWindow* _EVKGetMainWindow1();
QMainWindow* _EVKGetMainWindow2();
QMainWindow* _EVKGetMainWindow(QObject* object);

// The logged-in user's properties of the object's main object; empty or false before a login.
QString EVKGetLoggedInName(QObject* object);
QString EVKGetLoggedInId(QObject* object);
bool EVKIsLoggedInAdmin(QWidget* widget);
