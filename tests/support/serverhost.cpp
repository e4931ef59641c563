#include "serverhost.h"

#include "evk/evkcomms/serversocket.h"

#include <QHostAddress>
#include <QMetaObject>

ServerHost::ServerHost()
{
    theThread.setObjectName(QStringLiteral("ServerHost"));
    theThread.start();
    theContext = new QObject;
    theContext->moveToThread(&theThread);
    run([this] {
        theServer = new ServerSocket;
        theServer->listen(QHostAddress(QHostAddress::LocalHost), 0);
        thePort = theServer->serverPort();
    });
}

ServerHost::~ServerHost()
{
    run([this] {
        delete theServer;
        delete theContext;
    });
    theThread.quit();
    theThread.wait();
}

void ServerHost::run(const std::function<void()>& function)
{
    QMetaObject::invokeMethod(theContext, function, Qt::BlockingQueuedConnection);
}
