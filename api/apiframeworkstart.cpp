// The library's framework start and the program hook it defines; the framework's defaults
// (evkdefaulthooks.cpp) are the library's answers to the others.

#include "api/apieventthread.h"
#include "api/apilibrary.h"
#include "api/apitrace.h"
#include "api/hxapimessagedispatcher.h"
#include "api/include/vornport.h"

#include "evk/client/evkmainobject.h"
#include "evk/evkcommon/evkhooks.h"
#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evkstart.h"
#include "evk/evkcomms/commonsocket.h"

namespace {
const char* const kBuild = "465";
const char* const kVersion = "06_00";
}

int EVKMain(int argc, char** argv)
{
    EVKSetUseAllUsers(true);
    EVKNoLogin();
    EVKSetProgramName(QStringLiteral("vornapi"));
    EVKSetIniName(QStringLiteral("vorn"));
    EVKSetDataFolder(QStringLiteral("vorn"), QString());
    EVKInit(QString::fromLatin1(kBuild), QString::fromLatin1(kVersion));
    ApiTrace::ApplyPending();
    EVKSetProgramCaption(QStringLiteral("hxapi"));
    EVKSetUseAllUsers(true);
    HXApiMessageDispatcher::Register();
    EVKAddSchemaName(QStringLiteral("vorn"));
    CommonSocket::theDefaultPort = kVornDaemonPort;
    return EVKExec(argc, argv, false, true, false, eEVKAppWindowless, false, false, false, nullptr);
}

// Runs before the client connection is opened, so the event thread watches it from its first
// state change on.
bool EVKAppCreatedCallback()
{
    APIEventThread::Create();
    ApiLibrary::theFrameworkRunning = true;
    return true;
}
