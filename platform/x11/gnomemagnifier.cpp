#include "platform/x11/gnomemagnifier.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcGnomeMagnifier, "vorn.platform.magnifier")

constexpr int kWriteTimeoutMs = 2000;
const QString kMagnifierSchema = QStringLiteral("org.gnome.desktop.a11y.magnifier");
const QString kApplicationsSchema = QStringLiteral("org.gnome.desktop.a11y.applications");

QString factorText(double factor)
{
    return QString::number(factor, 'f', 2);
}
}

GnomeMagnifier::GnomeMagnifier()
{
    theTimeout.setSingleShot(true);
    theTimeout.setInterval(kWriteTimeoutMs);
    connect(&theTimeout, &QTimer::timeout, this, [this] {
        if (theProcess) {
            theTimedOut = true;
            theProcess->kill(); // finished() follows
        }
    });
}

GnomeMagnifier::~GnomeMagnifier()
{
    if (theProcess) {
        theProcess->disconnect(this);
        theProcess->kill();
        theProcess->waitForFinished(100);
    }
}

void GnomeMagnifier::setFactor(double factor)
{
    theWanted = factor;
    if (!theProcess)
        writeNext();
}

QStringList GnomeMagnifier::nextWrite()
{
    const bool on = theWanted > 1.0;
    // The factor before the switch: the magnifier comes on at the factor asked.
    if (on && factorText(theWanted) != factorText(theWrittenFactor)) {
        theWrittenFactor = theWanted;
        return {QStringLiteral("set"), kMagnifierSchema, QStringLiteral("mag-factor"), factorText(theWanted)};
    }
    if (theWrittenEnabled != int(on)) {
        theWrittenEnabled = int(on);
        return {QStringLiteral("set"), kApplicationsSchema, QStringLiteral("screen-magnifier-enabled"),
                on ? QStringLiteral("true") : QStringLiteral("false")};
    }
    return {};
}

void GnomeMagnifier::writeNext()
{
    const QStringList arguments = nextWrite();
    if (arguments.isEmpty())
        return;
    theProcess = std::make_unique<QProcess>();
    theProcess->setStandardInputFile(QProcess::nullDevice());
    theProcess->setStandardOutputFile(QProcess::nullDevice());
    theProcess->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(theProcess.get(), QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &GnomeMagnifier::finished);
    connect(theProcess.get(), &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            finished();
    });
    qCDebug(lcGnomeMagnifier) << "gsettings" << arguments;
    theProcess->start(QStringLiteral("gsettings"), arguments);
    theTimeout.start();
}

void GnomeMagnifier::finished()
{
    theTimeout.stop();
    if (!theProcess)
        return;
    const bool ok = theProcess->error() != QProcess::FailedToStart && theProcess->exitStatus() == QProcess::NormalExit
        && theProcess->exitCode() == 0;
    if (!ok && !theFailureLogged) {
        // Once: every zoom step would repeat it.
        const QString why = theTimedOut ? QStringLiteral("it did not end within %1 ms").arg(kWriteTimeoutMs)
                                        : theProcess->errorString();
        qWarning("Warning: the GNOME magnifier's settings could not be written with gsettings: %s", qPrintable(why));
        theFailureLogged = true;
    }
    theTimedOut = false;
    theProcess.release()->deleteLater(); // its signal is still being delivered
    writeNext();
}
