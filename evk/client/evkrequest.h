#pragma once

// STAND-IN: the framework start and shutdown begin and end request processing through these; the
// request classes replace this file. No request thread runs yet.

class QObject;

class EVKRequest
{
public:
    static void Start(QObject* mainObject);
    static void Started(QObject* mainObject);
    static void Stop(QObject* mainObject);
};
