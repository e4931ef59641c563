#include "probeclient.h"

#include <QElapsedTimer>
#include <QFile>
#include <QUrl>

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

const QStringList ProbeClient::kReplyScalars = {
    QStringLiteral("version"),   QStringLiteral("value"),     QStringLiteral("result"),       QStringLiteral("error"),
    QStringLiteral("newhandle"), QStringLiteral("handle"),    QStringLiteral("index"),        QStringLiteral("connected"),
    QStringLiteral("maxz"),      QStringLiteral("vid"),       QStringLiteral("pid"),          QStringLiteral("manufacturer"),
    QStringLiteral("response_data"), QStringLiteral("val"),
};

namespace {
QString program()
{
    return QString::fromLocal8Bit(qgetenv("VORN_BUILD_DIR")) + QStringLiteral("/tests/support/vornprobeclient");
}

// A record line: the prefix, then the record in base64 (no tab in it).
const QByteArray kEventPrefix = QByteArrayLiteral("event\t");

QString decode(const QString& field)
{
    return QUrl::fromPercentEncoding(field.toLatin1());
}
}

ProbeClient::ProbeClient() = default;

ProbeClient::~ProbeClient()
{
    stop();
}

bool ProbeClient::start(quint16 port, int uid, int timeoutMs)
{
    // Its own data root, writable for whichever user it runs as.
    ::chmod(QFile::encodeName(theRoot.path()).constData(), 0777);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VORN_ROOT"), theRoot.path());
    environment.insert(QStringLiteral("HOME"), theRoot.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), theRoot.path() + QStringLiteral("/.config"));
    theProcess.setProcessEnvironment(environment);
    theProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    theProcess.setUser(uid);
    theProcess.start(program(), {QString::number(port)});
    if (!theProcess.waitForStarted(timeoutMs))
        return false;
    QElapsedTimer timer;
    timer.start();
    while (!theReady && timer.elapsed() < timeoutMs && theProcess.state() == QProcess::Running)
        readOutput(50);
    return theReady;
}

void ProbeClient::stop()
{
    if (theProcess.state() == QProcess::NotRunning)
        return;
    theProcess.closeWriteChannel();
    if (!theProcess.waitForFinished(5000)) {
        theProcess.kill();
        theProcess.waitForFinished(2000);
    }
}

void ProbeClient::readOutput(int timeoutMs)
{
    if (theProcess.bytesAvailable() == 0)
        theProcess.waitForReadyRead(timeoutMs);
    thePending += theProcess.readAll();
    // The lines are cut off together at the end: removing each from the front would move the
    // rest of a large burst once a line.
    // Record lines, nearly all of the output, are decoded from the bytes in place.
    int start = 0;
    for (int end = thePending.indexOf('\n'); end >= 0; start = end + 1, end = thePending.indexOf('\n', start)) {
        const char* line = thePending.constData() + start;
        const int length = end - start;
        if (length >= kEventPrefix.size() && std::memcmp(line, kEventPrefix.constData(), size_t(kEventPrefix.size())) == 0) {
            appendRecord(QByteArray::fromRawData(line + kEventPrefix.size(), length - kEventPrefix.size()));
            continue;
        }
        const QStringList fields = QString::fromUtf8(line, length).split(QLatin1Char('\t'));
        const QString kind = fields.value(0);
        if (kind == QLatin1String("ready"))
            theReady = true;
        else if (kind == QLatin1String("reply"))
            theReplies.append(fields);
    }
    thePending.remove(0, start);
}

void ProbeClient::appendRecord(const QByteArray& base64)
{
    const QByteArray bytes = QByteArray::fromBase64(base64);
    _PointerEvent event;
    std::memset(&event, 0, sizeof event);
    std::memcpy(&event, bytes.constData(), std::min(size_t(bytes.size()), sizeof event));
    theRecords.append(event);
}

int ProbeClient::recordCount()
{
    readOutput(0);
    return theRecords.size();
}

bool ProbeClient::waitForRecords(int count, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (theRecords.size() < count && timer.elapsed() < timeoutMs && theProcess.state() == QProcess::Running)
        readOutput(50);
    readOutput(0);
    return theRecords.size() >= count;
}

ProbeClient::Reply ProbeClient::call(const QString& mode, const QStringList& items, int timeoutMs)
{
    QStringList fields{QStringLiteral("call"), kReplyScalars.join(QLatin1Char(','))};
    for (const QString& item : QStringList{QStringLiteral("mode=") + mode} + items)
        fields << QString::fromLatin1(QUrl::toPercentEncoding(item));
    theProcess.write((fields.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8());
    theProcess.waitForBytesWritten(timeoutMs);

    Reply reply;
    QElapsedTimer timer;
    timer.start();
    while (theReplies.isEmpty() && timer.elapsed() < timeoutMs && theProcess.state() == QProcess::Running)
        readOutput(50);
    if (theReplies.isEmpty()) {
        reply.error = QStringLiteral("no reply");
        return reply;
    }
    const QStringList answer = theReplies.takeFirst();
    reply.ok = answer.value(1) == QLatin1String("ok");
    if (!reply.ok) {
        reply.error = decode(answer.value(2));
        return reply;
    }
    for (int i = 2; i < answer.size(); ++i) {
        const QString item = decode(answer.at(i));
        const int equals = item.indexOf(QLatin1Char('='));
        const int colon = item.indexOf(QLatin1Char(':'));
        if (colon >= 0 && colon < equals)
            reply.vectors[item.left(colon)].append(item.mid(equals + 1));
        else
            reply.scalars[item.left(equals)] = item.mid(equals + 1);
    }
    return reply;
}

bool ProbeClient::registerEvents(quint64 mask, const QString& handle, const QString& context)
{
    return call(QStringLiteral("registerevent"), {QStringLiteral("types=%1").arg(mask), QStringLiteral("handle=") + handle,
                                                   QStringLiteral("context=") + context})
        .ok;
}

QList<_PointerEvent> ProbeClient::records()
{
    readOutput(0);
    return theRecords;
}

int ProbeClient::waitForRecord(const std::function<bool(const _PointerEvent&)>& test, int timeoutMs, int from)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        for (int i = from; i < theRecords.size(); ++i) {
            if (test(theRecords.at(i)))
                return i;
        }
        from = qMax(from, theRecords.size());
        if (timer.elapsed() >= timeoutMs || theProcess.state() != QProcess::Running)
            return -1;
        readOutput(20);
    }
}

bool ProbeClient::isConfiguration(const _PointerEvent& event, int subKind)
{
    return event.type == _EventTypeConfiguration && event._pe._configEvent.subKind == subKind;
}
