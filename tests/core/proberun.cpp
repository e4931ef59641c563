#include "proberun.h"

#include "testframework.h"

#include <QProcess>
#include <QtTest>

ProbeRun::ProbeRun(const QByteArray& iniText)
{
    QDir().mkpath(dataStore());
    if (!iniText.isNull())
        TestFramework::writeFile(dataStore() + QStringLiteral("/vorn.ini"), iniText);
}

bool ProbeRun::run(const QStringList& options, const QStringList& execArguments)
{
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VORN_ROOT"), root());
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(EVKPROBE_PATH), QStringList(options) << QStringLiteral("--") << execArguments);
    if (!probe.waitForFinished(15000)) {
        probe.kill();
        probe.waitForFinished();
        // Where it stood, for the failure to be placed.
        qWarning("the probe did not finish: %s\n%s", probe.readAllStandardError().right(2000).constData(),
                 qPrintable(logLines().mid(logLines().size() - 20).join(QLatin1Char('\n'))));
        return false;
    }
    theCrashed = probe.exitStatus() == QProcess::CrashExit;
    theExitCode = probe.exitCode();
    theOutput = probe.readAllStandardOutput();
    theError = probe.readAllStandardError();
    return true;
}

QString ProbeRun::logFile(const QString& baseName) const
{
    return dataStore() + QLatin1Char('/') + baseName + QStringLiteral(".log");
}

QString ProbeRun::printed(const QString& name) const
{
    for (const QByteArray& line : theOutput.split('\n')) {
        if (line.startsWith(name.toUtf8() + '='))
            return QString::fromUtf8(line.mid(name.toUtf8().size() + 1));
    }
    return QString();
}

QStringList ProbeRun::logLines(const QString& prefix, const QString& baseName) const
{
    QStringList lines;
    for (const QString& line : TestFramework::logTexts(logFile(baseName))) {
        if (line.startsWith(prefix))
            lines << line;
    }
    return lines;
}
