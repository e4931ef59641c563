#pragma once

// One run of the command-line utility that reads a device's EEPROM calibration into its
// settings. The utility talks to the daemon through the client API like any client, so the
// daemon must not wait for it: it runs through the platform's CommandRunner on a thread of its
// own, and its output and exit code are logged on the primary thread when it ends.

#include <QString>
#include <QStringList>
#include <QThread>

#include <set>

class EepromCalibrationRead : public QThread
{
    Q_OBJECT
public:
    // Starts the program; the object deletes itself once its outcome is logged. Primary thread.
    static void Start(const QString& program, const QStringList& arguments);
    // Waits for every run that has not ended (each bounded by theTimeoutMs).
    static void WaitForAll();
    // Runs still going; primary thread.
    static int Running() { return int(theRunning.size()); }

    // A utility still running after this long is stopped.
    static int theTimeoutMs;

protected:
    void run() override;

private slots:
    void OnEepromReadComplete();

private:
    EepromCalibrationRead(const QString& program, const QStringList& arguments);

    const QString theProgram;
    const QStringList theArguments;
    bool theStarted = false;
    int theExitCode = -1;
    QByteArray theOutput;
    QByteArray theErrors;

    static std::set<EepromCalibrationRead*> theRunning;
};
