// A framework client that uploads one file to a server and reports the outcome, for tests that
// run it as another user:
//
//   srvupload <port> <source file> <target on the server>
//
// prints "upload: <outcome>" (the setup's or the empty-file command's answer) and
// "collect: <outcome>" (the file message's answer, collected by the command after it); exits 0
// once connected and done, 2 when the server could not be reached.

#include "evk/client/evkrequest.h"
#include "evk/evkcomms/clientsocket.h"
#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evkmessagetype.h"
#include "evk/evkcommon/evkparsedargs.h"
#include "evk/evkcommon/evkstart.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <thread>

namespace {
QString thePath;
QString theTarget;

int upload()
{
    QElapsedTimer waited;
    waited.start();
    while (!EVKRequest::theConnected && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!EVKRequest::theConnected)
        return 2;

    QString uploaded;
    QString collected;
    // Sends block the calling thread; the application's thread never sends.
    std::thread sender([&] {
        std::vector<QString> args;
        EVKArgs::MakeArg(args, QStringLiteral("target"), theTarget);
        EVKArgs::MakeArg(args, QStringLiteral("file_id"), QStringLiteral("f1"));
        EVKArgs::MakeArg(args, QStringLiteral("nfile"), QStringLiteral("1"));
        EVKArgs::MakeArg(args, QStringLiteral("nfiles"), QStringLiteral("1"));
        EVKParsedArgs reply;
        uploaded = ClientSocket::SendCommand(QString(), eMsgFileTransfer, args, &reply, thePath, nullptr);
        collected = ClientSocket::SendCommand(QString(), eMsgNop, std::vector<QString>(), &reply, QString(), nullptr);
    });
    sender.join();
    std::printf("upload: %s\ncollect: %s\n", qPrintable(uploaded), qPrintable(collected));
    std::fflush(stdout);
    return 0;
}
}

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: srvupload <port> <source> <target>\n");
        return 1;
    }
    ClientSocket::theTestHost = QStringLiteral("127.0.0.1");
    ClientSocket::theTestPort = QString::fromLocal8Bit(argv[1]).toInt();
    thePath = QString::fromLocal8Bit(argv[2]);
    theTarget = QString::fromLocal8Bit(argv[3]);

    EVKSetUseAllUsers(true);
    EVKSetProgramName(QStringLiteral("srvupload"));
    EVKSetIniName(QStringLiteral("vorn"));
    EVKSetDataFolder(QStringLiteral("vorn"), QString());
    EVKInit(QStringLiteral("1"), QStringLiteral("01"));
    static char* arguments[] = {argv[0], nullptr};
    return EVKExec(1, arguments, false, true, false, eEVKAppWindowless, false, false, false, upload);
}
