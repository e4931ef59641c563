#pragma once

// The service shell: turns a program into a system service. exec() reads the service option of
// the command line (install, uninstall, version, run in the foreground, stop, pause, resume,
// send a command code, start), keeps the installation record, starts the real service as a
// detached copy of the program and serves its control channel (see QtServiceController).
//
//   class MyService : public QtService<QCoreApplication> { void start() override; ... };
//   int main(int argc, char** argv) { MyService service(argc, argv, "vorn"); return service.exec(); }

#include "evk/evkcommon/qtservicecontroller.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <optional>

class QtServiceBasePrivate;

class QtServiceBase
{
public:
    enum MessageType { Success = 0, Error = 1, Warning = 2, Information = 3 };
    enum ServiceFlag {
        Default = 0x00,
        CanBeSuspended = 0x01,  // "pause" and "resume" are carried out
        CannotBeStopped = 0x02, // "terminate" is refused
    };
    Q_DECLARE_FLAGS(ServiceFlags, ServiceFlag)

    // A name of 256 or more characters is cut to 255, backslashes become NUL characters (each with
    // a warning). argv must outlive the object.
    QtServiceBase(int argc, char** argv, const QString& name);
    virtual ~QtServiceBase();

    QString serviceName() const;
    QString serviceDescription() const;
    void setServiceDescription(const QString& description);
    QtServiceController::StartupType startupType() const;
    void setStartupType(QtServiceController::StartupType type);
    ServiceFlags serviceFlags() const;
    void setServiceFlags(ServiceFlags flags);

    // Acts on the option of the command line; returns the exit code (0, -1 on failure, -4 when the
    // service could not start, answerCommandLine's for help and an option it does not take).
    // Messages go to standard output, standard error or Qt warnings.
    int exec();

    // What the shell answers before anything of the program runs: "-h", "-help" and "--help"
    // print the usage on standard output (status 0), an option the shell does not take prints why
    // and the usage on standard error (CommandWords::kRefused). Nothing for a command line that
    // exec() acts on. arguments: the whole command line, the program's path first.
    static std::optional<int> answerCommandLine(const QString& serviceName, const QStringList& arguments);

    // In the detached service only: writes the message, line by line, to the system log under the
    // service's encoded name (type Error and Warning at their priorities, others informational).
    void logMessage(const QString& message, MessageType type = Success, int id = 0, uint category = 0,
                    const QByteArray& data = QByteArray());

    // The service object of this process, or null.
    static QtServiceBase* instance();

protected:
    virtual void start() = 0;
    virtual void stop();
    virtual void pause();
    virtual void resume();
    virtual void processCommand(int code);

    // Creates the Qt application object; argc lives as long as the object.
    virtual void createApplication(int& argc, char** argv) = 0;
    // Runs the event loop and returns its exit code.
    virtual int executeApplication() = 0;

private:
    friend class QtServiceBasePrivate;
    friend class QtServiceSysPrivate;

    QtServiceBase(const QtServiceBase&) = delete;
    QtServiceBase& operator=(const QtServiceBase&) = delete;

    QtServiceBasePrivate* d_ptr;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(QtServiceBase::ServiceFlags)

template <typename Application>
class QtService : public QtServiceBase
{
public:
    QtService(int argc, char** argv, const QString& name)
        : QtServiceBase(argc, argv, name)
    {
    }

protected:
    Application* application() const { return theApplication; }

    void createApplication(int& argc, char** argv) override { theApplication = new Application(argc, argv); }
    int executeApplication() override { return Application::exec(); }

private:
    // Deleted by the shell when the event loop has ended.
    Application* theApplication = nullptr;
};
