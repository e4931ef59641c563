#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QObject;
class QProcess;
class QTimer;

// Makes the global login items name the running program, or no longer name it, as its user
// asks: as root at once (setGlobalLoginItemEnabled); otherwise through pkexec, which asks for an
// administrator's password and then runs the program's helper "vorn-tuio-login-item" beside it
// as root. The helper takes only "add" or "remove" and writes or removes the one entry of the
// program beside it, so nothing this process passes chooses what root writes or where. The
// outcome is checked on the global list itself. Waiting never blocks the event loop.
class GlobalLoginItemRequest
{
public:
    // The user types the password meanwhile; after this pkexec is ended and the request failed.
    static constexpr int kDefaultTimeoutMs = 5 * 60 * 1000;
    static constexpr const char* kHelperName = "vorn-tuio-login-item";

    // Called once with the outcome and, on failure, why ("pkexec is not installed …") in words
    // for the user: within start() when no password is asked for (nothing to change, root, no
    // pkexec), else later from the event loop. done must not delete the request (it may be the
    // helper's finished signal that calls it).
    using Done = std::function<void(bool succeeded, const QString& reason)>;

    GlobalLoginItemRequest();
    // Ends a pkexec still waiting; done is then not called.
    ~GlobalLoginItemRequest();
    GlobalLoginItemRequest(const GlobalLoginItemRequest&) = delete;
    GlobalLoginItemRequest& operator=(const GlobalLoginItemRequest&) = delete;

    void start(bool enable, Done done);
    // From start() until done was called.
    bool isRunning() const { return theRunning; }

    // The helper that pkexec runs: in the folder of this process's executable.
    static QString helperPath();

    int timeoutMs = kDefaultTimeoutMs;

private:
    void startHelper(const QString& pkexec, const QString& helper);
    void helperEnded(int exitCode, bool crashed);
    void finish(bool succeeded, const QString& reason);

    bool theEnable = false;
    bool theRunning = false;
    Done theDone;
    QByteArray theErrors; // the helper's and pkexec's standard error, bounded
    // Holds every connection, so that none outlives this object.
    std::unique_ptr<QObject> theContext;
    std::unique_ptr<QProcess> theProcess;
    std::unique_ptr<QTimer> theTimer;
};
