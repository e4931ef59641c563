#pragma once

#include <QString>

#include <functional>

class QUrl;

// The user's login session and its applications: the Linux counterpart of the AppKit workspace.
// Linux has no fast user switching nor bundles here, so the system implementation reports the
// session as always active and no active application, and never delivers a session notice by
// itself; tests deliver them with postSessionNotice. Web pages open in the desktop's default
// browser.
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
};
