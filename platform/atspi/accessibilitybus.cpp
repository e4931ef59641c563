#include "platform/atspi/accessibilitybus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QLoggingCategory>
#include <QThread>

namespace {
Q_LOGGING_CATEGORY(lcBus, "vorn.platform.accessibility", QtWarningMsg)

const QString kService = QStringLiteral("org.a11y.Bus");
const QString kPath = QStringLiteral("/org/a11y/bus");
const QString kStatus = QStringLiteral("org.a11y.Status");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
}

AccessibilityBus::AccessibilityBus()
    : theContext(std::make_unique<QObject>())
{
    theReader = std::make_unique<DbusPropertyReader>(
        QDBusConnection::sessionBus(), kService, kStatus, QStringLiteral("IsEnabled"), timeoutMs,
        [this](bool ok, const QVariant& value, const QString&) { answered(ok, value); });
    theReader->setPath(kPath);
    QMutexLocker lock(&theMutex);
    ask();
}

AccessibilityBus::~AccessibilityBus()
{
    theContext.reset(); // no answer comes after this
    theReader.reset();
}

// Under the lock.
void AccessibilityBus::ask()
{
    if (theAsked)
        return;
    theAsked = true;
    QMetaObject::invokeMethod(theContext.get(), [this] { theReader->read(); });
}

AccessibilityBus::State AccessibilityBus::state()
{
    QMutexLocker lock(&theMutex);
    if (!theLastRead.isValid() || theLastRead.elapsed() >= recheckMs)
        ask();
    // Only a thread that may wait waits, and only for the first answer.
    if (!theAnswered && QThread::currentThread() != theContext->thread())
        theFirstAnswer.wait(&theMutex, unsigned(timeoutMs));
    return theState;
}

void AccessibilityBus::answered(bool ok, const QVariant& value)
{
    State now = Absent;
    if (ok)
        now = value.toBool() ? On : Off;
    {
        QMutexLocker lock(&theMutex);
        if (now != theState)
            qCDebug(lcBus) << "the accessibility bus is" << (now == On ? "on" : now == Off ? "off" : "absent");
        theState = now;
        theAnswered = true;
        theAsked = false;
        theLastRead.start();
        theFirstAnswer.wakeAll();
    }
    if (theSwitchOns.isEmpty())
        return;
    if (now == Off)
        setEnabled();
    else
        theSwitchOns.clear();
}

void AccessibilityBus::switchOn(Done done)
{
    QMetaObject::invokeMethod(theContext.get(), [this, done = std::move(done)] {
        theSwitchOns.append(done);
        // A fresh reading decides; one already out may be older than the question.
        theReader->read();
    });
}

void AccessibilityBus::setEnabled()
{
    QDBusMessage set = QDBusMessage::createMethodCall(kService, kPath, kProperties, QStringLiteral("Set"));
    set << kStatus << QStringLiteral("IsEnabled") << QVariant::fromValue(QDBusVariant(true));
    const QList<Done> waiting = theSwitchOns;
    theSwitchOns.clear();
    auto* call = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(set, timeoutMs), theContext.get());
    QObject::connect(call, &QDBusPendingCallWatcher::finished, theContext.get(),
                     [this, waiting](QDBusPendingCallWatcher* answer) {
        answer->deleteLater();
        const QDBusPendingReply<> reply = *answer;
        {
            QMutexLocker lock(&theMutex);
            theLastRead.invalidate();
        }
        theReader->read();
        const QString error = reply.isError() ? (reply.error().message().isEmpty() ? reply.error().name()
                                                                                   : reply.error().message())
                                              : QString();
        for (const Done& done : waiting) {
            if (done)
                done(!reply.isError(), error);
        }
    });
}
