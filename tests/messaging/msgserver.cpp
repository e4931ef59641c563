// The framework server of the two-process messaging tests: a server program with the test
// dispatcher that prints "listening <port>" once it listens.
//
//   msgserver --port P [--name N]
//
// Its settings come from vorn.ini under $VORN_ROOT, as for every framework program.

#include "testdispatcher.h"

#include "evk/evkcomms/commonsocket.h"
#include "evk/evkcomms/serversocket.h"
#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evkstart.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

void EVKListeningCallback()
{
    std::printf("listening %d\n", int(gServerSocket->serverPort()));
    std::fflush(stdout);
}

namespace {
int runEventLoop()
{
    return QCoreApplication::exec();
}
}

int main(int argc, char** argv)
{
    QString name = QStringLiteral("vornmsgserver");
    int port = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--port") == 0)
            port = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--name") == 0)
            name = QString::fromLocal8Bit(argv[i + 1]);
    }
    EVKSetUseAllUsers(true);
    EVKSetProgramName(name);
    EVKSetIniName(QStringLiteral("vorn"));
    EVKSetDataFolder(QStringLiteral("vorn"), QString());
    EVKInit(QStringLiteral("465"), QStringLiteral("06_00"));
    TestDispatcher::Register();
    CommonSocket::theDefaultPort = port;
    static char* arguments[] = {argv[0], nullptr};
    return EVKExec(1, arguments, false, false, true, eEVKAppWindowless, false, false, false, runEventLoop);
}
