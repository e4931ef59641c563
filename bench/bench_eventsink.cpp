// The receiving end of bench_clientevents: one client process. In "evk" mode it is a framework
// client of the daemon's event service (it registers for gesture records and takes message
// 5120); in "raw" mode it reads the same records, one base64 line each, from a plain TCP
// connection: the baseline. Records carry their phase in byte 88 (1 throughput, 2 latency) and
// the steady clock's nanoseconds at posting in bytes 96..103.
//   bench_eventsink evk|raw <port> <throughput records> <latency records>
// Prints "ready" once it receives, "burst <ns from the first posting to the last arrival>" once
// the throughput records are in, then "done <median latency ns>".

#include "api/include/vornpointerevent.h"

#include "evk/client/synchronousobj.h"
#include "evk/client/evkrequest.h"
#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evkmessagetype.h"
#include "evk/evkcommon/evkparsedargs.h"
#include "evk/evkcommon/evkstart.h"
#include "evk/evkcommon/messagedispatcher.h"
#include "evk/evkcomms/clientsocket.h"

#include "benchstats.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QMutex>
#include <QTcpSocket>
#include <QThread>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {
int theThroughputCount = 0;
int theLatencyCount = 0;

// Collects what arrives; any thread.
class Tally
{
public:
    void take(const QByteArray& encoded)
    {
        const qint64 now = NowNs();
        const QByteArray bytes = QByteArray::fromBase64(encoded);
        if (bytes.size() != kPointerEventSize)
            return;
        qint64 stamp = 0;
        std::memcpy(&stamp, bytes.constData() + 96, sizeof stamp);
        QMutexLocker lock(&theMutex);
        if (bytes.at(88) == 1) {
            if (theThroughput == 0)
                theFirstStamp = stamp;
            if (++theThroughput == theThroughputCount) {
                std::printf("burst %lld\n", static_cast<long long>(now - theFirstStamp));
                std::fflush(stdout);
            }
        } else if (bytes.at(88) == 2) {
            theLatencies.push_back(now - stamp);
        }
        if (theThroughput == theThroughputCount && int(theLatencies.size()) == theLatencyCount && !theDone) {
            theDone = true;
            std::printf("done %lld\n", static_cast<long long>(theLatencies.empty() ? 0 : Percentile(theLatencies, 50)));
            std::fflush(stdout);
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
        }
    }

private:
    QMutex theMutex;
    int theThroughput = 0;
    qint64 theFirstStamp = 0;
    std::vector<qint64> theLatencies;
    bool theDone = false;
};

Tally theTally;

class EventDispatcher : public MessageDispatcher
{
public:
    using MessageDispatcher::MessageDispatcher;
    void Dispatch(const EVKMessageType&) override
    {
        for (const QString& record : theArgs.NamedVector(QStringLiteral("encoded")))
            theTally.take(record.toLatin1());
    }
    static MessageDispatcher* Make(const EVKParsedArgs& args, std::vector<QString>& response, const QString& peer,
                                   const EVKNODE& node, EVKDispatchThread& thread)
    {
        return new EventDispatcher(args, response, peer, node, thread);
    }
};

class Registration : public QThread
{
protected:
    void run() override
    {
        while (!EVKRequest::theConnected.load())
            msleep(5);
        SynchronousObj call{QString()};
        call.theMsgType = EVKMessageType(eMsgAPIOperation);
        EVKArgs::MakeArg(call.theArgs, QStringLiteral("mode"), QStringLiteral("registerevent"));
        EVKArgs::MakeArg(call.theArgs, QStringLiteral("types"), QString::number(quint64(_EventTypeGesture)));
        EVKArgs::MakeArg(call.theArgs, QStringLiteral("handle"), QStringLiteral("1"));
        EVKArgs::MakeArg(call.theArgs, QStringLiteral("context"), QStringLiteral("0"));
        std::printf(call.Exec() ? "ready\n" : "failed\n");
        std::fflush(stdout);
    }
};

int runFramework()
{
    Registration registration;
    registration.start();
    const int result = QCoreApplication::exec();
    registration.wait();
    return result;
}

int runRaw(int argc, char** argv, quint16 port)
{
    QCoreApplication app(argc, argv);
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(5000))
        return 2;
    QByteArray pending;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] {
        pending += socket.readAll();
        int start = 0;
        for (int end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n', start)) {
            theTally.take(pending.mid(start, end - start));
            start = end + 1;
        }
        pending.remove(0, start);
    });
    QObject::connect(&socket, &QTcpSocket::disconnected, &app, &QCoreApplication::quit);
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
}

int main(int argc, char** argv)
{
    if (argc != 5)
        return 2;
    const QString mode = QString::fromLatin1(argv[1]);
    const quint16 port = quint16(QString::fromLatin1(argv[2]).toUInt());
    theThroughputCount = QString::fromLatin1(argv[3]).toInt();
    theLatencyCount = QString::fromLatin1(argv[4]).toInt();
    if (mode == QLatin1String("raw"))
        return runRaw(argc, argv, port);

    EVKSetUseAllUsers(true);
    EVKSetProgramName(QStringLiteral("vornbenchsink"));
    EVKSetIniName(QStringLiteral("vorn"));
    EVKSetDataFolder(QStringLiteral("vorn"), QString());
    EVKInit(QStringLiteral("463"), QStringLiteral("06_00"));
    EVKMessageType::DeclareMessage(eMsgAPIOperation, QStringLiteral("eMsgAPIOperation"));
    EVKRegisterDispatcherInstantiationFunc(&EventDispatcher::Make, eMsgPointerEvent, eMsgPointerEvent);
    EVKSetProgramCaption(QStringLiteral("vornbenchsink"));
    ClientSocket::theTestHost = QStringLiteral("127.0.0.1");
    ClientSocket::theTestPort = port;
    char* arguments[] = {argv[0], nullptr};
    return EVKExec(1, arguments, false, true, false, eEVKAppWindowless, false, false, false, runFramework);
}
