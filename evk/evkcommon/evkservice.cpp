#include "evk/evkcommon/evkservice.h"

#include "evk/evkcommon/evkerror.h"
#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/evkstart.h"

#include <QCoreApplication>

#include <cstdio>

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
    try {
        start_with_exceptions(theInitialiseDatabase, theClientComms, theServer,
                              theGui ? eEVKAppMainWindow : eEVKAppWidgets, theBackupAgent, theSpare);
    } catch (...) {
        // A start that failed half-way is undone, and the service ends with status 1 instead of
        // running on without its main object.
        const QString text = EVKCurrentExceptionText();
        EVKLog(EVKLog::Err) << "The service could not start: " << text;
        std::fprintf(stderr, "The service could not start: %s\n", text.toLocal8Bit().constData());
        try {
            terminate_with_exceptions();
        } catch (...) {
            EVKLog(EVKLog::Err) << "Its shutdown failed too: " << EVKCurrentExceptionText();
        }
        QCoreApplication::exit(1);
    }
}

void EVKService::stop()
{
    EVKLog(EVKLog::Trc) << "EVKService::stop()";
    terminate_with_exceptions();
}
