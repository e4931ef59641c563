#pragma once

// Runs of the program "VORN Calibrate" against a test daemon: its root, its words, and a display
// of an X server when it should show its windows there rather than offscreen.

#include "testprocess.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace calibratetest {

inline QString ProgramPath()
{
    return QString::fromLocal8Bit(qgetenv("VORN_BUILD_DIR")) + QStringLiteral("/calibrate/VORN Calibrate");
}

// One run of the program against the daemon whose root it is given; its standard error is
// the test's, or kept for standardError() when captured.
class ProgramRun
{
public:
    ProgramRun(const QString& root, const QStringList& words, const QByteArray& display = QByteArray(),
               bool captureErrors = false)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VORN_ROOT"), root);
        if (!display.isEmpty()) {
            environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        }
        theProcess.setProcessEnvironment(environment);
        theProcess.setProcessChannelMode(captureErrors ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
        theProcess.start(ProgramPath(), words);
    }
    ~ProgramRun()
    {
        if (theProcess.state() != QProcess::NotRunning) {
            theProcess.kill();
            theProcess.waitForFinished(5000);
        }
    }

    // The exit status; -1 when the program did not end in time or crashed.
    int finish(int timeoutMs = 20000)
    {
        if (!theProcess.waitForFinished(timeoutMs) || theProcess.exitStatus() != QProcess::NormalExit)
            return -1;
        return theProcess.exitCode();
    }
    QByteArray standardError() { return theProcess.readAllStandardError(); }
    void kill()
    {
        theProcess.kill();
        theProcess.waitForFinished(5000);
    }

private:
    TestProcess theProcess;
};

} // namespace calibratetest
