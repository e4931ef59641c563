#pragma once

// The detached service's control server: one-line commands ("alive", "terminate", "pause",
// "resume", "num:<code>"), each ended by CR LF, answered "true" or "false".

#include "evk/evkcommon/qtservice.h"
#include "evk/evkcommon/qtunixserversocket.h"

#include <QMap>
#include <QString>

class QTcpSocket;

class QtServiceSysPrivate : public QtUnixServerSocket
{
    Q_OBJECT
public:
    explicit QtServiceSysPrivate(QObject* parent = nullptr);
    ~QtServiceSysPrivate() override;

    // The identity for the system log, made on first use.
    QByteArray ident;
    // A copy of the service's flags.
    QtServiceBase::ServiceFlags serviceFlags = QtServiceBase::Default;

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private slots:
    void slotReady();
    void slotClosed();

private:
    // The next complete command of the connection, removed from its pending text; empty when
    // there is none yet (or the command is empty).
    QString getCommand(const QTcpSocket* socket);
    bool answer(const QString& command);

    QMap<const QTcpSocket*, QString> cache;
};
