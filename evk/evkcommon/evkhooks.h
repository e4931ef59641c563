#pragma once

// Program hooks: the framework declares and calls them, each program defines them.
// evkdefaulthooks.cpp holds the client library's forms as weak definitions, so a program
// defines only the hooks it does differently and shares the rest: the daemon its
// CreateMainObject and EVKAppCreatedCallback, the library its EVKAppCreatedCallback (which
// starts the API event thread), tests those of tests/support/testhooks.h.

#include <QString>

#include <vector>

class DBObjectRequest;
class EVKError;
class EVKParsedArgs;
class Frame;
class QMainWindow;
class QMenu;
class QObject;
class QWidget;

// Makes the primary (secondary = false) or the secondary main object; the framework owns it.
QObject* CreateMainObject(bool secondary);
// Called once the main objects exist; false stops the start before request processing.
bool EVKAppCreatedCallback();
// Called in a server process right after the server was told to listen.
void EVKListeningCallback();
// True selects the machine identity as computer key, false the host name.
bool EVKUseExtendedComputerKey();
// The program's about record as an argument vector ("build_number" is read by the auto-login).
std::vector<QString> EVKGetAboutInfo();
// Called before each response sent to a peer whose process id is 0.
void EVKTestResponseCallback(std::vector<QString> response, bool error);
// Called when login or change-password mode is entered (true) and when a login completes (false).
void EVKShowLoginScreenOverload(QMainWindow* mainWindow, bool entering);
// Called once per successful login, after the main object's login properties are set.
void EVKLoggedIn(QObject* mainObject, const std::vector<QString>& request, const EVKParsedArgs& reply);
// Organisation and application name of the program's per-user native settings.
QString OurCompany();
QString OurProduct();

// Page frames (evk/client/frame.h): fills a frame's context menu; containerName is the object
// name of the frame's container.
void EVKMakeContextMenu(Frame* frame, const QString& containerName, QMenu* menu);
// Creates a frame's search tab, or returns null when the program has none.
QWidget* EVKCreateSearchTab(Frame* frame);
void EVKCloseSearchTab(QWidget* tab);
void EVKRepositionSearchTab(QWidget* tab, Frame* frame);
// Database-object requests (evk/client/dbobjectrequest.h): sends every file that the arguments
// name, on the request thread; the error of the first that fails.
EVKError EVKClientSendFiles(const EVKParsedArgs& args, DBObjectRequest* request);
// Receives the arguments and the reply of every database-object update and notification.
void EVKNotification(const std::vector<QString>& args, const EVKParsedArgs& reply);
