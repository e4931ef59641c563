// A framework server that stands in for a driver the test does not run: it listens on the
// loopback address and port given, prints every API operation (message 6145) it receives and
// answers with the items scripted for its verb. For the library's requests toward named
// drivers and for replies the real daemon never gives.
//
//   vornfakeserver <address> <port>
//
// Standard input, one command a line, fields separated by tabs and percent-encoded:
//   answer <mode> <item> <item> ...     the reply items of the verb from now on ("name=value",
//                                       "name:0=value" for vector elements)
// Standard output:
//   listening                           once it listens
//   request <item> <item> ...           each operation's items, in order
//   answered <mode>                     once the answer of the verb is in force
// Its settings and log go under $VORN_ROOT, as for every framework program.

#include "fieldlines.h"

#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkhooks.h"
#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evkmessagetype.h"
#include "evk/evkcommon/evkparsedargs.h"
#include "evk/evkcommon/evkstart.h"
#include "evk/evkcommon/messagedispatcher.h"
#include "evk/evkcomms/commonsocket.h"
#include "evk/evkcomms/serversocket.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QMutex>
#include <QThread>

#include <cstdio>
#include <iostream>
#include <map>
#include <string>

namespace {
QMutex theMutex;
std::map<QString, std::vector<QString>> theAnswers;
QHostAddress theAddress;
quint16 thePort = 0;

class FakeDispatcher : public MessageDispatcher
{
public:
    using MessageDispatcher::MessageDispatcher;

    void Dispatch(const EVKMessageType& type) override
    {
        if (type.number() != eMsgAPIOperation) {
            MessageDispatcher::Dispatch(type);
            return;
        }
        std::vector<QString> items;
        EVKArgs::FromByteArray(theArgs.Raw(), items);
        QStringList line{QStringLiteral("request")};
        for (const QString& item : items)
            line << item;
        fieldlines::printPlain(line);
        QMutexLocker lock(&theMutex);
        const auto found = theAnswers.find(theArgs.NamedScalar(QStringLiteral("mode"), true));
        if (found != theAnswers.end())
            SQLResult() = found->second;
    }

    static MessageDispatcher* Make(const EVKParsedArgs& args, std::vector<QString>& response, const QString& peer,
                                   const EVKNODE& node, EVKDispatchThread& thread)
    {
        return new FakeDispatcher(args, response, peer, node, thread);
    }
};

class CommandReader : public QThread
{
protected:
    void run() override
    {
        std::string line;
        while (std::getline(std::cin, line)) {
            const QStringList fields = fieldlines::fields(QByteArray::fromStdString(line));
            if (fields.value(0) != QLatin1String("answer") || fields.size() < 2)
                continue;
            const std::vector<QString> items(fields.begin() + 2, fields.end());
            {
                QMutexLocker lock(&theMutex);
                theAnswers[fields.at(1)] = items;
            }
            fieldlines::printPlain({QStringLiteral("answered"), fields.at(1)});
        }
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    }
};

int RunEventLoop()
{
    CommandReader reader;
    reader.start();
    const int result = QCoreApplication::exec();
    reader.wait();
    return result;
}
}

QObject* CreateMainObject(bool)
{
    return new QObject;
}

// On the address asked for, and nowhere else: the framework's own listen on 127.0.0.1 may have
// found that port taken by the daemon the test runs beside.
void EVKListeningCallback()
{
    gServerSocket->close();
    const bool listening = gServerSocket->listen(theAddress, thePort);
    fieldlines::printPlain({listening ? QStringLiteral("listening") : QStringLiteral("error ") + gServerSocket->errorString()});
}

int main(int argc, char** argv)
{
    if (argc != 3 || !theAddress.setAddress(QString::fromLocal8Bit(argv[1])) || !theAddress.isLoopback()) {
        std::fprintf(stderr, "usage: %s <loopback address> <port>\n", argv[0]);
        return 2;
    }
    EVKSetUseAllUsers(false);
    EVKSetProgramName(QStringLiteral("vornfakeserver"));
    EVKSetIniName(QStringLiteral("vorn"));
    EVKSetDataFolder(QStringLiteral("vorn"), QString());
    EVKInit(QStringLiteral("463"), QStringLiteral("06_00"));
    EVKMessageType::DeclareMessage(eMsgAPIOperation, QStringLiteral("eMsgAPIOperation"));
    EVKRegisterDispatcherInstantiationFunc(&FakeDispatcher::Make, 0, 25);
    EVKRegisterDispatcherInstantiationFunc(&FakeDispatcher::Make, eMsgAPIOperation, eMsgAPIOperation);
    EVKSetProgramCaption(QStringLiteral("vornfakeserver"));
    thePort = quint16(QString::fromLocal8Bit(argv[2]).toUInt());
    CommonSocket::theDefaultPort = thePort;
    char* arguments[] = {argv[0], nullptr};
    return EVKExec(1, arguments, false, false, true, eEVKAppWindowless, false, false, false, RunEventLoop);
}
