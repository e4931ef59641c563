#include "evk/evkcommon/qtservicesysprivate.h"

#include <QCoreApplication>
#include <QTcpSocket>

namespace {
const QString kLineEnd = QStringLiteral("\r\n");

// The text up to a first NUL byte.
QString textOf(const QByteArray& bytes)
{
    const int nul = bytes.indexOf('\0');
    return QString::fromLatin1(nul < 0 ? bytes : bytes.left(nul));
}
}

QtServiceSysPrivate::QtServiceSysPrivate(QObject* parent)
    : QtUnixServerSocket(parent)
{
}

QtServiceSysPrivate::~QtServiceSysPrivate() = default;

void QtServiceSysPrivate::incomingConnection(qintptr socketDescriptor)
{
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        delete socket;
        return;
    }
    connect(socket, &QTcpSocket::readyRead, this, &QtServiceSysPrivate::slotReady);
    connect(socket, &QTcpSocket::disconnected, this, &QtServiceSysPrivate::slotClosed);
}

void QtServiceSysPrivate::slotReady()
{
    auto* socket = qobject_cast<QTcpSocket*>(sender());
    if (!socket)
        return;
    cache[socket] += textOf(socket->readAll());
    for (;;) {
        const QString command = getCommand(socket);
        if (command.isEmpty())
            break;
        const bool result = answer(command);
        socket->write(result ? "true" : "false");
        socket->flush();
    }
}

void QtServiceSysPrivate::slotClosed()
{
    auto* socket = qobject_cast<QTcpSocket*>(sender());
    if (!socket)
        return;
    cache.remove(socket);
    socket->deleteLater();
}

QString QtServiceSysPrivate::getCommand(const QTcpSocket* socket)
{
    QString& pending = cache[socket];
    const int end = pending.indexOf(kLineEnd);
    if (end < 0)
        return QString();
    const QString command = pending.left(end);
    pending.remove(0, end + kLineEnd.size());
    return command;
}

bool QtServiceSysPrivate::answer(const QString& command)
{
    QtServiceBase* service = QtServiceBase::instance();
    if (!service)
        return false;
    if (command == QLatin1String("terminate")) {
        if (serviceFlags & QtServiceBase::CannotBeStopped)
            return false;
        service->stop();
        QCoreApplication::quit();
        return true;
    }
    if (command == QLatin1String("pause") || command == QLatin1String("resume")) {
        if (!(serviceFlags & QtServiceBase::CanBeSuspended))
            return false;
        if (command == QLatin1String("pause"))
            service->pause();
        else
            service->resume();
        return true;
    }
    if (command == QLatin1String("alive"))
        return true;
    if (command.size() > 4 && command.startsWith(QLatin1String("num:"))) {
        service->processCommand(command.mid(4).toInt()); // 0 when not a number
        return true;
    }
    return false;
}
