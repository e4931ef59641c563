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
    // Catches the signals from now on; before the service starts, so that a signal that comes
    // while it starts is not lost.
    static void Catch();
    // Acts on caught signals, those caught already included; once, on the primary thread, with
    // the application object made.
    static void Install();

private slots:
    void OnSignal();

private:
    ShutdownSignal();

    QSocketNotifier* theNotifier;
};
