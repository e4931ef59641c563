#pragma once

// STAND-IN: the least of the service shell that EVKService builds on. exec runs the service in
// the foreground (start, event loop, stop) and knows no service options; the service shell with
// its options, installation record and control channel replaces this file.

#include <QCoreApplication>
#include <QString>
#include <QStringList>

class QtServiceBase
{
public:
    QtServiceBase(int argc, char** argv, const QString& name);
    virtual ~QtServiceBase();

    int exec();

    QString serviceName() const { return theName; }
    QString serviceDescription() const { return theDescription; }
    void setServiceDescription(const QString& description) { theDescription = description; }
    int startupType() const { return theStartupType; }
    void setStartupType(int type) { theStartupType = type; }

    static QtServiceBase* instance();

protected:
    virtual void start() = 0;
    virtual void stop() {}
    virtual void pause() {}
    virtual void resume() {}
    virtual void processCommand(int) {}
    virtual void createApplication(int& argc, char** argv) = 0;
    virtual int executeApplication() = 0;

private:
    int theArgc;
    char** theArgv;
    QString theName;
    QString theDescription;
    int theStartupType = 1;
};

template <typename Application>
class QtService : public QtServiceBase
{
public:
    QtService(int argc, char** argv, const QString& name)
        : QtServiceBase(argc, argv, name)
    {
    }

protected:
    void createApplication(int& argc, char** argv) override { theApplication = new Application(argc, argv); }
    int executeApplication() override { return Application::exec(); }

    Application* application() const { return theApplication; }

private:
    Application* theApplication = nullptr;
};
