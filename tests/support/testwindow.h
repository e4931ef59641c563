#pragma once

// Another application for the workspace tests: the test-window program on the test's display,
// ended by its pid with the object. Its window id comes once the window is mapped.

#include "testprocess.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

class TestWindow
{
public:
    static constexpr int kStartMs = 20000;

    // Starts it on the display with the program's options ("--class", "--pid", "--no-pid") and
    // waits for its window; false when it did not map one within the bound.
    bool start(const QByteArray& display, const QStringList& options = {})
    {
        theDisplay = display;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        theProcess.setProcessEnvironment(environment);
        theProcess.start(QStringLiteral(VORN_TEST_WINDOW), options);
        if (!theProcess.waitForStarted(kStartMs))
            return false;
        while (!theProcess.canReadLine()) {
            if (!theProcess.waitForReadyRead(kStartMs))
                return false;
        }
        theWindow = theProcess.readLine().trimmed().toULong();
        return theWindow != 0;
    }
    ~TestWindow() { stop(); }
    void stop()
    {
        if (theProcess.state() == QProcess::NotRunning)
            return;
        theProcess.kill();
        theProcess.waitForFinished(5000);
    }
    // Waits until the program ended by itself; false when it still runs after the bound.
    bool waitForExit(int boundMs = 10000) { return theProcess.waitForFinished(boundMs); }

    // Asks the window manager to bring the window to the front, as a pager or a click does (a
    // window manager may leave a newly mapped window behind the one in front), and waits until the
    // root's _NET_ACTIVE_WINDOW names it; false when it did not within the bound.
    bool activate() const;

    qint64 pid() const { return theProcess.processId(); }
    unsigned long window() const { return theWindow; }

private:
    TestProcess theProcess;
    QByteArray theDisplay;
    unsigned long theWindow = 0;
};
