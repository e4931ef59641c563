/*
 * Drives the fake server program over its standard streams, one line of fields per message.
 * Commands go to its input; ReadOutput() sorts what comes back into the listening flag, the
 * requests received and the verbs acknowledged. Nothing is read in the background, so that state
 * advances only while a method here calls ReadOutput().
 */
#include "fakeserver.h"

#include "fieldlines.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcessEnvironment>

namespace {
QString Program()
{
    return QString::fromLocal8Bit(qgetenv("VORN_BUILD_DIR")) + QStringLiteral("/tests/support/vornfakeserver");
}

}

FakeServer::FakeServer() = default;

FakeServer::~FakeServer()
{
    if (theProcess.state() == QProcess::NotRunning)
        return;
    // The end of its input comes first, and the kill only if it still runs five seconds later.
    theProcess.closeWriteChannel();
    if (!theProcess.waitForFinished(5000)) {
        theProcess.kill();
        theProcess.waitForFinished(5000);
    }
}

bool FakeServer::start(const QHostAddress& address, quint16 port, int timeoutMs)
{
    QDir().mkpath(theRoot.path() + QStringLiteral("/Library/Preferences/vorn"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Both variables point into the temporary folder, so files the server places by them stay out
    // of the user's own home.
    environment.insert(QStringLiteral("VORN_ROOT"), theRoot.path());
    environment.insert(QStringLiteral("HOME"), theRoot.path());
    theProcess.setProcessEnvironment(environment);
    // Only standard error is passed through; standard output stays readable here because it
    // carries the messages.
    theProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    theProcess.start(Program(), {address.toString(), QString::number(port)});
    QElapsedTimer timer;
    timer.start();
    // A program that exits early ends the wait at once instead of using up the time limit.
    while (!theListening && theProcess.state() != QProcess::NotRunning && timer.elapsed() < timeoutMs)
        ReadOutput(50);
    return theListening;
}

bool FakeServer::answer(const QString& mode, const QStringList& items, int timeoutMs)
{
    // The server reads its commands on a thread of its own: until it says so, a request that
    // overtakes the command still gets the verb's old answer.
    theAnswered.clear();
    theProcess.write(fieldlines::line(QStringList{QStringLiteral("answer"), mode} + items));
    QElapsedTimer timer;
    timer.start();
    // The list was emptied before the command was written, so an acknowledgement already read for
    // the same verb cannot end this wait.
    while (!theAnswered.contains(mode)) {
        if (theProcess.state() == QProcess::NotRunning || timer.elapsed() > timeoutMs)
            return false;
        ReadOutput(50);
    }
    return true;
}

QList<QStringList> FakeServer::requests()
{
    ReadOutput(0);
    return theRequests;
}

QStringList FakeServer::waitForRequest(const QString& mode, int timeoutMs)
{
    const QString wanted = QStringLiteral("mode=") + mode;
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        // Requests already received are searched before any waiting, so an old match is returned
        // at once, and the earliest one wins.
        for (const QStringList& request : theRequests) {
            if (request.contains(wanted))
                return request;
        }
        if (timer.elapsed() > timeoutMs)
            return QStringList();
        ReadOutput(50);
    }
}

void FakeServer::ReadOutput(int timeoutMs)
{
    // With 0 there is no wait, and only output already buffered is taken.
    if (timeoutMs > 0)
        theProcess.waitForReadyRead(timeoutMs);
    thePending += theProcess.readAllStandardOutput();
    // Only whole lines are handled: from "listening\nrequ" the flag is set and "requ" stays
    // pending for the next read.
    for (int end = thePending.indexOf('\n'); end >= 0; end = thePending.indexOf('\n')) {
        const QStringList fields = fieldlines::fields(thePending.left(end));
        thePending.remove(0, end + 1);
        if (fields.value(0) == QLatin1String("listening"))
            theListening = true;
        else if (fields.value(0) == QLatin1String("request"))
            theRequests << fields.mid(1);
        else if (fields.value(0) == QLatin1String("answered"))
            theAnswered << fields.value(1);
    }
}
