#pragma once

// The framework's service class: the service shell starts and stops the framework through it.

#include "evk/evkcommon/qtservice.h"

#include <QCoreApplication>

class EVKService : public QtService<QCoreApplication>
{
public:
    EVKService(int argc, char** argv, const QString& name, const QString& description);
    ~EVKService() override;

    void SetFlags(bool gui, bool server, bool clientComms, bool initialiseDatabase, bool backupAgent, bool spare);

protected:
    void start() override;
    void stop() override;

private:
    bool theGui = false;
    bool theServer = false;
    bool theClientComms = false;
    bool theInitialiseDatabase = false;
    bool theBackupAgent = false;
    bool theSpare = false;
};
