#pragma once

// The test's side of apistep (a client program of its own, see apistep.cpp): started with the
// port of its driver and, when asked, as another user.
//
//   ApiStep nobody;
//   QVERIFY(nobody.start(daemon.port(), 65534));
//   const ApiStep::Done done = nobody.run({"dump", "/root-only/x.sql"});

#include "fieldlines.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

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
        const QString store = theRoot.path() + QStringLiteral("/Library/Preferences/vorn");
        if (!QDir().mkpath(store))
            return false;
        for (const QString& folder : {theRoot.path(), theRoot.path() + QStringLiteral("/Library"),
                                      theRoot.path() + QStringLiteral("/Library/Preferences"), store})
            ::chmod(QFile::encodeName(folder).constData(), 0777);
        QFile ini(store + QStringLiteral("/vorn.ini"));
        const QByteArray text = "[server]\nport=" + QByteArray::number(port) + "\n";
        if (!ini.open(QIODevice::WriteOnly) || ini.write(text) != text.size())
            return false;
        ini.close();
        ::chmod(QFile::encodeName(ini.fileName()).constData(), 0644);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VORN_ROOT"), theRoot.path());
        environment.insert(QStringLiteral("HOME"), theRoot.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), theRoot.path() + QStringLiteral("/.config"));
        // Its temporary folder where whichever user it runs as may make one.
        environment.insert(QStringLiteral("TMPDIR"), theRoot.path());
        theProcess.setProcessEnvironment(environment);
        theProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        theProcess.uid = uid;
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
    class Process : public QProcess
    {
    public:
        int uid = -1;

    protected:
        void setupChildProcess() override
        {
            if (uid >= 0 && (setgid(gid_t(uid)) != 0 || setuid(uid_t(uid)) != 0))
                _exit(99);
        }
    };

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

    QTemporaryDir theRoot;
    Process theProcess;
    QString theFolder;
};
