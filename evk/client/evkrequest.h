#pragma once

// STAND-IN: the framework start and shutdown begin and end request processing through these; the
// request classes replace this file. No request thread runs yet.

#include <QString>

class QObject;

class EVKRequest
{
public:
    // Set when the request is cancelled; a running compression stops on it.
    QString theCancelText;

    static void Start(QObject* mainObject);
    static void Started(QObject* mainObject);
    static void Stop(QObject* mainObject);
};
