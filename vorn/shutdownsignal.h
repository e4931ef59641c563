#pragma once

// Ends the service cleanly on SIGINT and SIGTERM (Ctrl+C in the foreground, a plain kill of the
// detached service): the framework's ordered shutdown runs on the primary thread, then the event
// loop ends.

#include <QObject>

class QSocketNotifier;

class ShutdownSignal : public QObject
{
    Q_OBJECT
public:
    // Once, on the primary thread, with the application object made.
    static void Install();

private slots:
    void OnSignal();

private:
    ShutdownSignal();

    QSocketNotifier* theNotifier;
};
