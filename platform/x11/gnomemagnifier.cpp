#include "platform/x11/gnomemagnifier.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcGnomeMagnifier, "vorn.platform.magnifier")

constexpr int kCallTimeoutMs = 2000;
// A value of these keys is a few characters; the rest of a longer answer is not read.
constexpr qint64 kLongestAnswer = 64;
const QString kMagnifierSchema = QStringLiteral("org.gnome.desktop.a11y.magnifier");
const QString kApplicationsSchema = QStringLiteral("org.gnome.desktop.a11y.applications");
const QString kFactorKey = QStringLiteral("mag-factor");
const QString kEnabledKey = QStringLiteral("screen-magnifier-enabled");

QString factorText(double factor)
{
    return QString::number(factor, 'f', 2);
}
}

GnomeMagnifier::GnomeMagnifier(std::function<void(double)> read)
    : theRead(std::move(read))
    , theReads({kEnabledKey, kFactorKey})
{
    theTimeout.setSingleShot(true);
    theTimeout.setInterval(kCallTimeoutMs);
    connect(&theTimeout, &QTimer::timeout, this, [this] {
        if (theProcess) {
            theTimedOut = true;
            theProcess->kill(); // finished() follows
        }
    });
    runNext();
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
    theWantedSet = true;
    if (!theProcess)
        runNext();
}

QStringList GnomeMagnifier::nextCall()
{
    if (!theReads.isEmpty()) {
        const QString key = theReads.takeFirst();
        return {QStringLiteral("get"), key == kFactorKey ? kMagnifierSchema : kApplicationsSchema, key};
    }
    if (!theWantedSet)
        return {};
    const bool on = theWanted > 1.0;
    // The factor before the switch: the magnifier comes on at the factor asked.
    if (on && factorText(theWanted) != factorText(theWrittenFactor)) {
        theWrittenFactor = theWanted;
        return {QStringLiteral("set"), kMagnifierSchema, kFactorKey, factorText(theWanted)};
    }
    if (theWrittenEnabled != int(on)) {
        theWrittenEnabled = int(on);
        return {QStringLiteral("set"), kApplicationsSchema, kEnabledKey, on ? QStringLiteral("true") : QStringLiteral("false")};
    }
    return {};
}

void GnomeMagnifier::runNext()
{
    theCall = nextCall();
    if (theCall.isEmpty())
        return;
    theProcess = std::make_unique<QProcess>();
    theProcess->setStandardInputFile(QProcess::nullDevice());
    theProcess->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(theProcess.get(), QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &GnomeMagnifier::finished);
    connect(theProcess.get(), &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            finished();
    });
    qCDebug(lcGnomeMagnifier) << "gsettings" << theCall;
    theProcess->start(QStringLiteral("gsettings"), theCall);
    theTimeout.start();
}

void GnomeMagnifier::finished()
{
    theTimeout.stop();
    if (!theProcess)
        return;
    const bool ok = theProcess->error() != QProcess::FailedToStart && theProcess->exitStatus() == QProcess::NormalExit
        && theProcess->exitCode() == 0;
    if (ok && theCall.value(0) == QLatin1String("get"))
        takeReading(theCall, theProcess->read(kLongestAnswer));
    if (!ok && !theFailureLogged) {
        // Once: every zoom step would repeat it.
        const QString why = theTimedOut ? QStringLiteral("it did not end within %1 ms").arg(kCallTimeoutMs)
                                        : theProcess->errorString();
        qWarning("Warning: the GNOME magnifier's settings could not be used with gsettings: %s", qPrintable(why));
        theFailureLogged = true;
    }
    theTimedOut = false;
    theProcess.release()->deleteLater(); // its signal is still being delivered
    runNext();
}

void GnomeMagnifier::takeReading(const QStringList& call, const QByteArray& answer)
{
    const QByteArray value = answer.trimmed();
    if (call.value(2) == kEnabledKey) {
        if (value == "true" || value == "false")
            theWrittenEnabled = value == "true" ? 1 : 0;
        return;
    }
    bool number = false;
    const double factor = value.toDouble(&number);
    if (!number || !(factor >= 1.0))
        return;
    theWrittenFactor = factor;
    // What the user sees now: the magnifier's factor while it is on.
    if (theRead && theWrittenEnabled == 1)
        theRead(factor);
}
