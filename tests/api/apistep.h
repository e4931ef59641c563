#pragma once

// The test's side of apistep (a client program of its own, see apistep.cpp): started with the
// port of its driver and, when asked, as another user.
//
//   ApiStep nobody;
//   QVERIFY(nobody.start(daemon.port(), 65534));
//   const ApiStep::Done done = nobody.run({"dump", "/root-only/x.sql"});

#include "clientroot.h"
#include "fieldlines.h"
#include "userprocess.h"

#include <QElapsedTimer>

class ApiStep
{
public:
    struct Done
    {
        int result = -2; // -2: no answer
        QString error;
        QStringList report;
    };

    ~ApiStep()
    {
        if (theProcess.state() == QProcess::NotRunning)
            return;
        theProcess.closeWriteChannel();
        if (!theProcess.waitForFinished(10000))
            theProcess.kill();
        theProcess.waitForFinished(5000);
    }

    // Its own data root (readable and writable for any user) with an ini that names the port.
    bool start(quint16 port, int uid = -1)
    {
        if (!theRoot.prepare(port))
            return false;
        theProcess.setProcessEnvironment(theRoot.environment());
        theProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        theProcess.setUser(uid);
        theProcess.start(QString::fromLocal8Bit(qgetenv("VORN_BUILD_DIR")) + QStringLiteral("/tests/api/apistep"), QStringList());
        const QStringList first = line();
        theFolder = first.value(1);
        return first.value(0) == QLatin1String("folder") && line().value(0) == QLatin1String("ready");
    }

    // The program's own temporary folder.
    QString folder() const { return theFolder; }

    Done run(const QStringList& step)
    {
        theProcess.write(fieldlines::line(step));
        const QStringList fields = line();
        Done done;
        if (fields.value(0) != QLatin1String("done"))
            return done;
        done.result = fields.value(1).toInt();
        done.error = fields.value(2);
        done.report = fields.mid(3);
        return done;
    }

private:
    // The next line, decoded; empty when none comes.
    QStringList line(int timeoutMs = 20000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!theProcess.canReadLine() && timer.elapsed() < timeoutMs && theProcess.state() != QProcess::NotRunning)
            theProcess.waitForReadyRead(50);
        if (!theProcess.canReadLine())
            return QStringList();
        return fieldlines::fields(theProcess.readLine());
    }

    ClientRoot theRoot;
    UserProcess theProcess;
    QString theFolder;
};
