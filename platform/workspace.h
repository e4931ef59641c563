#pragma once

#include <QList>
#include <QMutex>
#include <QString>

#include <functional>

class QUrl;

// One running application, as the workspace lists it.
struct RunningApplication
{
    qint64 pid = 0;
    QString bundleIdentifier;
    QString name;
    bool active = false; // the frontmost application
    QString bundlePath;     // the application's bundle ("/Applications/Preview.app")
    QString executablePath; // its executable
};

// The user's login session and its applications: the Linux counterpart of the AppKit workspace.
// This plain implementation, for programs without a desktop, reports the session as always
// active and no active application, and never delivers a notice by itself; the apps install the
// desktop's (X11Workspace) at start, and tests deliver notices with postSessionNotice. Web pages
// open in the desktop's default browser.
class Workspace
{
public:
    virtual ~Workspace() = default;

    // Whether this process's login session is the active one.
    virtual bool isSessionActive() const;
    // The file name of the active application's bundle ("Preview.app"); empty when no
    // application is active.
    virtual QString activeApplicationBundleName() const;
    // Opens the address in the user's default browser; false when it could not be handed over
    // (also in a process without a GUI application object).
    virtual bool openUrl(const QUrl& url);

    // The running applications in the workspace's order; none on this host.
    virtual QList<RunningApplication> runningApplications() const;
    // Those of runningApplications() with the bundle identifier.
    QList<RunningApplication> runningApplications(const QString& bundleIdentifier) const;
    // Where the application with the bundle identifier is installed (the Launch Services lookup);
    // empty when it is not, as always here.
    virtual QString applicationPath(const QString& bundleIdentifier) const;
    // Starts the application at the path; false when it could not be started (always here).
    virtual bool launchApplication(const QString& path);
    // Asks the application to quit (terminate) or ends it (force); false when the request could
    // not be delivered.
    virtual bool terminateApplication(qint64 pid, bool force);
    // Sends the polite quit request of another process (the quit Apple event); not delivered here.
    virtual void sendQuitRequest(qint64 pid);
    // Brings the application of the process to the front with all its windows; false when refused
    // (always here).
    virtual bool activateApplication(qint64 pid);
    // Brings this application to the front, ignoring the others.
    virtual void activateThisApplication();

    // With a Dock icon (Regular) or without (Accessory); recorded here, there is no Dock.
    enum ActivationPolicy { Regular = 0, Accessory = 1 };
    virtual int activationPolicy() const;
    virtual void setActivationPolicy(int policy);

    // Called on the main thread with the application that came to the front.
    using ActivationObserver = std::function<void(const RunningApplication& application)>;
    static int addActivationObserver(const ActivationObserver& observer);
    static void removeActivationObserver(int id);
    static void postActivationNotice(const RunningApplication& application);

    // Called on the main thread with true when this session became the active one and with false
    // when it resigned. The id removes the observer again.
    using SessionObserver = std::function<void(bool active)>;
    static int addSessionObserver(const SessionObserver& observer);
    static void removeSessionObserver(int id);
    // Hands a session notice to every observer, in the order they were added (main thread).
    static void postSessionNotice(bool active);

    static Workspace& instance();
    // Tests put a fake in place; null restores the system implementation.
    static void setInstance(Workspace* fake);

private:
    mutable QMutex theMutex;
    int thePolicy = Regular;
};
