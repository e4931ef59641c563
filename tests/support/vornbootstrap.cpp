#include "vornbootstrap.h"

#include <QProcess>

bool VornBootstrap::lay(const QString& root, QString* error)
{
    const QString script = QString::fromLocal8Bit(qgetenv("VORN_SOURCE_DIR")) + QStringLiteral("/vorn/bootstrap/lay-bootstrap.sh");
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("bash"), {script, root});
    const bool ok = process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!ok && error)
        *error = script + QStringLiteral(": ") + QString::fromLocal8Bit(process.readAll());
    return ok;
}

QString VornBootstrap::folder(const QString& root)
{
    return root + QStringLiteral("/Library/Application Support/VORN/bootstrap");
}
