#pragma once

// What the framework core asks of its client part (requests, logins, windows). The daemon links
// the core alone, so the core reaches that part only through this interface; the client part
// installs its implementation in every program that links it (evk/client/evkclientguipart.cpp).
// Without one, each operation gives a window-less program's answer.

#include "evk/evkcommon/evkstart.h"

#include <QString>

#include <vector>

class QObject;

class EVKClientPart
{
public:
    virtual ~EVKClientPart() = default;

    // The application object for appType when the process has none; the core alone makes a
    // QCoreApplication for every type.
    virtual void CreateApplication(int& argc, char** argv, EVKAppType appType);
    // Makes, restores and shows the main windows of an eEVKAppMainWindow program.
    virtual void CreateMainWindows();
    // EVKMainObjectInit of a window-less main object.
    virtual void InitMainObject(QObject* mainObject);

    // Request processing of the main object's session (EVKRequest).
    virtual void StartRequests(QObject* mainObject);
    virtual void RequestsStarted(QObject* mainObject);
    virtual void StopRequests(QObject* mainObject);
    // True once no request thread is left running.
    virtual bool WaitForRequestThread();

    // Logs the main object's session in with the login arguments (EVKLoginRequest).
    virtual void LogIn(QObject* mainObject, const std::vector<QString>& args);
    // The client's connection state, for the main object's status strip (also for null).
    virtual void SetStatusConnected(QObject* mainObject, bool connected);
    // Tells a user at the screen; the caller has logged the text.
    virtual void Warn(const QString& title);

    // The installed part, or the core's own answers.
    static EVKClientPart& Instance();
    // The client part puts its implementation in place before the framework starts.
    static void Install(EVKClientPart* part);
};
