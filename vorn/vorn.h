#pragma once

// The daemon's main object: made by the framework on the primary thread once the server
// listens, before the data source. Its construction applies the one-time settings file (the
// autoload); its destruction, at the end of the service, stops the data source and the client
// event threads.

#include "evk/evkcommon/evksql.h"

#include <QObject>
#include <QString>

// Set when the daemon switched logging on itself because no log option was configured; cleared
// when the tray agent first registers (under the client registry's lock).
extern bool gAutoLogging;

class VORN : public QObject, public EVKSql
{
    Q_OBJECT
public:
    VORN();
    ~VORN() override;

    // Where the vornutils program lives.
    static QString GetVORNUtilsFolder();

    static VORN* theInstance;

signals:
    void sigInstallVH(bool);
    void sigRescanMonitors();
    void sigUninstall(bool);

private:
    void Autoload();
};
