#pragma once

// A D-Bus property followed without waiting: each read is an asynchronous
// org.freedesktop.DBus.Properties.Get, at most one out at a time, and the reads asked for while
// one is out become a single read once it answers, so a peer that floods its change signals
// while it answers slowly costs one call in flight and its answer comes on the event loop.
// Header-only, so that only the libraries that link Qt D-Bus take it in; the daemon's platform
// layer does not.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class DbusPropertyReader
{
public:
    // ok with the value the peer sent (invalid when that was no variant); not ok with its error.
    using Answer = std::function<void(bool ok, const QVariant& value, const QString& error)>;

    // Answers come on the thread that makes the reader, which must run an event loop.
    DbusPropertyReader(const QDBusConnection& bus, const QString& service, const QString& interface,
                       const QString& name, int timeoutMs, Answer answer)
        : theBus(bus)
        , theService(service)
        , theInterface(interface)
        , theName(name)
        , theTimeoutMs(timeoutMs)
        , theAnswer(std::move(answer))
        , theContext(std::make_unique<QObject>())
    {
    }

    DbusPropertyReader(const DbusPropertyReader&) = delete;
    DbusPropertyReader& operator=(const DbusPropertyReader&) = delete;

    // The object the property is read from; a change drops nothing already asked for.
    void setPath(const QString& path) { thePath = path; }
    // Asks for a reading. On the reader's thread only; the answer comes later, never in here.
    void read()
    {
        if (thePath.isEmpty())
            return;
        if (theOutstanding) {
            theAgain = true;
            return;
        }
        send();
    }
    bool outstanding() const { return theOutstanding; }

private:
    void send()
    {
        QDBusMessage get = QDBusMessage::createMethodCall(theService, thePath,
                                                          QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
        get << theInterface << theName;
        theOutstanding = true;
        theAgain = false;
        // The watcher belongs to the context, so a reader that goes takes its calls' ends along.
        auto* watcher = new QDBusPendingCallWatcher(theBus.asyncCall(get, theTimeoutMs), theContext.get());
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, theContext.get(),
                         [this](QDBusPendingCallWatcher* call) { finished(call); });
    }

    void finished(QDBusPendingCallWatcher* call)
    {
        call->deleteLater();
        theOutstanding = false;
        const QDBusPendingReply<QDBusVariant> reply = *call;
        // A read asked for meanwhile goes out before the answer is handed on, so that the one
        // handed on never hides a later change for longer than one call.
        if (theAgain)
            send();
        if (reply.isError()) {
            const QDBusError error = reply.error();
            theAnswer(false, QVariant(), error.message().isEmpty() ? error.name() : error.message());
            return;
        }
        theAnswer(true, reply.argumentAt<0>().variant(), QString());
    }

    QDBusConnection theBus;
    const QString theService;
    const QString theInterface;
    const QString theName;
    const int theTimeoutMs;
    const Answer theAnswer;
    QString thePath;
    bool theOutstanding = false;
    bool theAgain = false;
    std::unique_ptr<QObject> theContext;
};
