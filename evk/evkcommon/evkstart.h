#pragma once

// Framework start and shutdown. A program sets its identity (evkidentity.h), calls EVKInit, sets
// the rest of its identity and CommonSocket::theDefaultPort, then EVKExec.

#include <QString>

class QObject;
class QTranslator;
class ServerSocket;

enum EVKAppType {
    eEVKAppWidgets = 0,
    eEVKAppMainWindow = 1,
    eEVKAppWindowless = 2,
};

extern QObject* theEVKMainObject;
extern QObject* theEVKMainObject2;
extern ServerSocket* gServerSocket;
extern bool gIsServer;
extern bool evkHasGui;
extern QString evkPassed;
extern bool evkMainObjectInitCalled;
extern QTranslator translator;
extern QString evkBuild;
extern QString evkRelease;

// Records the primary thread, initialises the settings layer, keeps build and release and
// registers the framework messages.
void EVKInit(const QString& build, const QString& release);

// Starts the framework. Returns the service shell's status on the service path (0 for a clean
// stop or a started detached copy, 1 for a start that threw); the exec function's result after the
// shutdown when one is given and the start was accepted; otherwise 0 with the framework running.
// argv must outlive the process's application object.
int EVKExec(int argc, char** argv, bool initialiseDatabase, bool clientComms, bool server, EVKAppType appType,
            bool runAsService, bool backupAgent, bool spare, int (*execFunction)());

// The start sequence; false when EVKAppCreatedCallback refused the start.
bool start_with_exceptions(bool initialiseDatabase, bool clientComms, bool server, EVKAppType appType,
                           bool backupAgent, bool spare);
// The ordered shutdown: requests, database, client comms, server, main objects.
void terminate_with_exceptions();

// Standard arguments ("level=<code>" sets the build-level override). Always true.
bool EVKProcessStdArgs(int argc, char** argv);
// A SOCKS5 proxy from the per-user proxy/* settings of "dorvik"/"evk", when a host is set.
void EVKSetApplicationProxy();

// The last command-line argument that EVKExec did not consume.
QString EVKGetPassed();
