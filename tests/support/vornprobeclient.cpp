// A framework client for tests of the daemon: each test process starts one per client it
// needs, so that each has a node (process) of its own. It connects to 127.0.0.1:<port> and reads
// commands from standard input, one a line, fields separated by tabs and percent-encoded:
//   call <scalar names, comma-separated> <item> <item> ...   a message-6145 request
// It answers on standard output:
//   ready                                              once connected
//   reply ok <name=value of each named scalar present> <name:i=value of every vector element>
//   reply error <message>
//   event <base64 of one record>                       for each record of every message 5120
// End of input ends the program.

#include "fieldlines.h"

#include "evk/client/synchronousobj.h"
#include "evk/client/evkrequest.h"
#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkhooks.h"
#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evkmessagetype.h"
#include "evk/evkcommon/evkparsedargs.h"
#include "evk/evkcommon/evkstart.h"
#include "evk/evkcommon/messagedispatcher.h"
#include "evk/evkcomms/clientsocket.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QMutex>
#include <QThread>
#include <QUrl>

#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {
const int kConnectWaitMs = 15000;
const int kOutputPipeBytes = 1024 * 1024; // the usual limit for an unprivileged process
const QByteArray kEventPrefix = QByteArrayLiteral("event\t");

using fieldlines::encode;

void writeLine(const QStringList& fields)
{
    fieldlines::print(fields);
}

// Receives the daemon's event pushes.
class EventDispatcher : public MessageDispatcher
{
public:
    using MessageDispatcher::MessageDispatcher;

    void Dispatch(const EVKMessageType& type) override
    {
        if (type.number() != eMsgPointerEvent)
            MessageDispatcher::Dispatch(type);
        // A message's records leave together (base64 needs no percent-encoding): one line at a
        // time, the writes alone would hold the daemon's next message back.
        const std::vector<QString>& records = theArgs.NamedVector(QStringLiteral("encoded"));
        if (records.empty())
            return;
        QByteArray lines;
        lines.reserve(int(records.size()) * (kEventPrefix.size() + records.front().size() + 1));
        for (const QString& record : records) {
            lines += kEventPrefix;
            lines += record.toLatin1();
            lines += '\n';
        }
        fieldlines::printLines(lines);
    }

    static MessageDispatcher* Make(const EVKParsedArgs& args, std::vector<QString>& response, const QString& peer,
                                   const EVKNODE& node, EVKDispatchThread& thread)
    {
        return new EventDispatcher(args, response, peer, node, thread);
    }
};

void call(const QStringList& fields)
{
    SynchronousObj request{QString()};
    request.theMsgType = EVKMessageType(eMsgAPIOperation);
    for (int i = 2; i < fields.size(); ++i)
        request.theArgs.push_back(QUrl::fromPercentEncoding(fields.at(i).toLatin1()));
    if (!request.Exec()) {
        writeLine({QStringLiteral("reply"), QStringLiteral("error"), encode(QString(request.theError))});
        return;
    }
    QStringList reply{QStringLiteral("reply"), QStringLiteral("ok")};
    for (const QString& name : fields.value(1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (request.theReply.HasNamedArg(name))
            reply << encode(name + QLatin1Char('=') + request.theReply.NamedScalar(name, true));
    }
    for (const auto& vector : request.theReply.Vectors()) {
        for (size_t i = 0; i < vector.second.size(); ++i)
            reply << encode(QStringLiteral("%1:%2=%3").arg(vector.first).arg(i).arg(vector.second[i]));
    }
    writeLine(reply);
}

// Reads the commands; runs each on this thread, which may block in a call.
class CommandReader : public QThread
{
protected:
    void run() override
    {
        for (int waited = 0; !EVKRequest::theConnected.load() && waited < kConnectWaitMs; waited += 10)
            msleep(10);
        writeLine({EVKRequest::theConnected.load() ? QStringLiteral("ready") : QStringLiteral("unconnected")});
        std::string line;
        while (std::getline(std::cin, line)) {
            const QStringList fields = QString::fromUtf8(line.c_str()).split(QLatin1Char('\t'));
            if (fields.value(0) == QLatin1String("call"))
                call(fields);
        }
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    }
};

int runEventLoop()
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

int main(int argc, char** argv)
{
    const int port = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 0;
    if (port <= 0) {
        std::fprintf(stderr, "usage: %s <port>\n", argv[0]);
        return 2;
    }
    // Room for a whole message of records: the answer to the daemon then need not wait until the
    // test has read them. Best effort; a smaller pipe only makes the client slower.
    ::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, kOutputPipeBytes);
    EVKSetUseAllUsers(false);
    EVKSetProgramName(QStringLiteral("vornprobe"));
    EVKSetIniName(QStringLiteral("vorn"));
    EVKSetDataFolder(QStringLiteral("vorn"), QString());
    EVKInit(QStringLiteral("463"), QStringLiteral("06_00"));
    EVKMessageType::DeclareMessage(eMsgAPIOperation, QStringLiteral("eMsgAPIOperation"));
    EVKMessageType::DeclareMessage(eMsgPointerEvent, QStringLiteral("eMsgPointerEvent"));
    EVKRegisterDispatcherInstantiationFunc(&EventDispatcher::Make, eMsgPointerEvent, eMsgPointerEvent);
    EVKSetProgramCaption(QStringLiteral("vornprobe"));
    ClientSocket::theTestHost = QStringLiteral("127.0.0.1");
    ClientSocket::theTestPort = port;
    char* arguments[] = {argv[0], nullptr};
    return EVKExec(1, arguments, false, true, false, eEVKAppWindowless, false, false, false, runEventLoop);
}
