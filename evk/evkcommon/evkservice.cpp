#include "evk/evkcommon/evkservice.h"

#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/evkstart.h"

EVKService::EVKService(int argc, char** argv, const QString& name, const QString& description)
    : QtService<QCoreApplication>(argc, argv, name)
{
    EVKLog(EVKLog::Trc) << "EVKService::EVKService()";
    setStartupType(QtServiceController::AutoStartup);
    setServiceDescription(description);
}

EVKService::~EVKService() = default;

void EVKService::SetFlags(bool gui, bool server, bool clientComms, bool initialiseDatabase, bool backupAgent, bool spare)
{
    theGui = gui;
    theServer = server;
    theClientComms = clientComms;
    theInitialiseDatabase = initialiseDatabase;
    theBackupAgent = backupAgent;
    theSpare = spare;
}

void EVKService::start()
{
    EVKLog(EVKLog::Trc) << "EVKService::start()";
    // The GUI flag stands in for the app type on this path.
    start_with_exceptions(theInitialiseDatabase, theClientComms, theServer,
                          theGui ? eEVKAppMainWindow : eEVKAppWidgets, theBackupAgent, theSpare);
}

void EVKService::stop()
{
    EVKLog(EVKLog::Trc) << "EVKService::stop()";
    terminate_with_exceptions();
}
