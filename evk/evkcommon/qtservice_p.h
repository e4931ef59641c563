#pragma once

// Private parts of the service shell.

#include "evk/evkcommon/qtservice.h"

#include <QObject>
#include <QStringList>

class QtServiceSysPrivate;

class QtServiceBasePrivate
{
public:
    explicit QtServiceBasePrivate(const QString& name);
    ~QtServiceBasePrivate();

    // Runs the application: as the detached service (asService: with the control server and the
    // file-creation mask 027) or in the foreground. The event loop's exit code, -1 when no
    // application object was made.
    int run(bool asService, const QStringList& argList);
    // Starts the detached service unless one answers "alive" already.
    bool start();
    bool install(const QString& account, const QString& password);
    // The program's absolute path, resolved from the first argument as a shell would.
    QString filePath() const;
    void startService();
    // The text the options print when they are not understood, for the program's path.
    static QByteArray usage(const QString& program);

    void sysInit();
    void sysSetPath();
    void sysCleanup();

    QtServiceBase* q_ptr = nullptr;
    QString serviceDescription;
    QtServiceController::StartupType startupType = QtServiceController::ManualStartup;
    QtServiceBase::ServiceFlags serviceFlags = QtServiceBase::Default;
    QStringList args;
    QtServiceController controller;
    QtServiceSysPrivate* sysd = nullptr;

    static QtServiceBase* instance;
};

// Runs the service's start hook from inside the event loop.
class QtServiceStarter : public QObject
{
    Q_OBJECT
public:
    explicit QtServiceStarter(QtServiceBasePrivate* service)
        : theService(service)
    {
    }

public slots:
    void slotStart() { theService->startService(); }

private:
    QtServiceBasePrivate* theService;
};

// The service name in lower case without any character but a-z and 0-9.
QString encodeName(const QString& name);
// The host path of "/var/tmp/" + encoded name + "." + the real user's login name.
QString socketPath(const QString& name);
// Sends one command line on the service's control channel; true when it answers "true".
bool sendCmd(const QString& name, const QString& command);
