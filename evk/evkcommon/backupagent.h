#pragma once

// Copies the server's database file into rotating backup slots under <data store>/db/bkup while
// the server runs: h/<hour>, d/<weekday, Monday 0>, w/<ISO week modulo 4>, each "db.bkp", one
// row per file in evk_backup and the time of the last backup in evk_settings. evk/backupinterval
// ("hourly", "daily", "weekly"; first letter) sets how often; the backups at midnight count as
// daily and those at Saturday 00:00 as weekly. At start a backup older than the current hour,
// day or week is caught up on the first tick. Errors are swallowed and the step is retried on
// the next tick.

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>

class QTimer;

class BackupAgent : public QObject
{
    Q_OBJECT
public:
    // The local time now.
    using Clock = std::function<QDateTime()>;

    // Starts at once; both timers tick every tickMs. An empty clock reads the system's.
    explicit BackupAgent(Clock clock = Clock(), int tickMs = 60000);
    ~BackupAgent() override;

    // Schedules the next regular backup from the clock and the interval setting.
    void CalculateNextBackupTime();

    // yyyy-MM-ddTHH:mm:ss, local time.
    QString NextBackupTime() const { return theNextBackupTime; }
    // "h", "d" or "w".
    QString BackupCycle() const { return theBackupCycle; }
    QString BackupFolder() const { return theBackupFolder; }

public slots:
    // Reads the last backup time and schedules a catch-up or the next regular backup; until it
    // succeeds once it runs every tick.
    void OnInitTimer();
    // Takes the scheduled backup once its time has passed.
    void OnBackupTimer();

private:
    QString NowText() const;

    QString theNextBackupTime;
    QString theBackupCycle;
    QString theBackupFolder;
    QTimer* theInitTimer;
    QTimer* theBackupTimer;
    Clock theClock;
    int theTickMs;
};
