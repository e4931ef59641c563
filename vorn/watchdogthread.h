#pragma once

// The USB watchdog: a thread of its own that looks at the USB transport every tick and, when an
// event named in the global setting watchdog.events is seen ("usbenum": an enumeration pass that
// does not finish; "maxreaderrors": the transport's read-error flag), starts the installation's
// recovery script "/Library/Application Support/VORN/recover.sh" with the event's name, at most
// once per spacing. The transport holds it, says how to look at it, and stops it in its
// Terminate.

#include <QDateTime>
#include <QString>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>
#include <set>

class EVKSql;

class WatchdogThread : public QThread
{
    Q_OBJECT
public:
    // The looks at the transport, asked on the watchdog's thread at every tick past the spacing.
    struct Looks
    {
        std::function<bool()> enumStalled;   // a pass runs too long
        std::function<bool()> maxReadErrors; // the read-error flag, cleared by asking
    };

    // Reads watchdog.events, starts the thread and processes events until its timer runs.
    WatchdogThread(EVKSql& sql, Looks at);
    ~WatchdogThread() override;

    // Ask the thread to quit, then wait for it; safe to call when it has already ended.
    void Stop();

    // Time between two looks, and the least time between two script starts (also after the
    // first look); tests shorten them before the transport is made.
    static int theTickMs;
    static int theSpacingMs;
    // The script, as its macOS path (mapped to this host when run).
    static const char* const kRecoveryScript;

    static WatchdogThread* theInstance;

    std::atomic<bool> readyFlag{false};

signals:
    void sigReady();
    void sigTerminate();

public slots:
    void OnStarted();
    void OnReady();
    void OnQuit();
    void OnTimer();
    void DoEvent(const QString& aEvent);

private:
    const Looks looks;
    QTimer* timer;
    std::set<QString> events;
    QDateTime lastEventTime;
    bool first = false; // the first tick has been seen
};
