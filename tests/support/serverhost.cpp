#include "serverhost.h"

#include "evk/evkcomms/serversocket.h"

#include <QHostAddress>

ServerHost::ServerHost()
    : theRunner(QStringLiteral("ServerHost"))
{
    run([this] {
        theServer = new ServerSocket;
        theServer->listen(QHostAddress(QHostAddress::LocalHost), 0);
        thePort = theServer->serverPort();
    });
}

ServerHost::~ServerHost()
{
    run([this] { delete theServer; });
}

void ServerHost::run(const std::function<void()>& function)
{
    theRunner.run(function);
}
