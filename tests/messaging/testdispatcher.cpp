#include "testdispatcher.h"

#include "testpayload.h"

#include "evk/evkcomms/evkdispatchthread.h"
#include "evk/evkcomms/serversocket.h"
#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkparsedargs.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QSemaphore>
#include <QThread>

#include <algorithm>

namespace {
QMutex theIntervalsMutex;
std::vector<TestDispatcher::Interval> theIntervals;
QSemaphore theHold;

MessageDispatcher* make(const EVKParsedArgs& args, std::vector<QString>& response, const QString& peerAddress,
                        const EVKNODE& node, EVKDispatchThread& thread)
{
    return new TestDispatcher(args, response, peerAddress, node, thread);
}
}

void TestDispatcher::Register()
{
    EVKMessageType::DeclareMessage(eMsgAPIOperation, QStringLiteral("eMsgAPIOperation"));
    EVKMessageType::DeclareMessage(eMsgPointerEvent, QStringLiteral("eMsgPointerEvent"));
    EVKRegisterDispatcherInstantiationFunc(make, 0, 25);
    EVKRegisterDispatcherInstantiationFunc(make, eMsgAPIOperation, eMsgAPIOperation);
    EVKRegisterDispatcherInstantiationFunc(make, eMsgPointerEvent, eMsgPointerEvent);
}

std::vector<TestDispatcher::Interval> TestDispatcher::Intervals()
{
    QMutexLocker lock(&theIntervalsMutex);
    return theIntervals;
}

void TestDispatcher::ClearIntervals()
{
    QMutexLocker lock(&theIntervalsMutex);
    theIntervals.clear();
}

bool TestDispatcher::Running(const QString& tag)
{
    QMutexLocker lock(&theIntervalsMutex);
    return std::any_of(theIntervals.begin(), theIntervals.end(),
                       [&tag](const Interval& interval) { return interval.tag == tag && interval.end < 0; });
}

void TestDispatcher::Release()
{
    theHold.release();
}

void TestDispatcher::Recorded(const QString& tag, const std::function<void()>& work)
{
    size_t index;
    {
        QMutexLocker lock(&theIntervalsMutex);
        index = theIntervals.size();
        theIntervals.push_back({tag, QDateTime::currentMSecsSinceEpoch(), -1});
    }
    work();
    QMutexLocker lock(&theIntervalsMutex);
    theIntervals[index].end = QDateTime::currentMSecsSinceEpoch();
}

void TestDispatcher::Dispatch(const EVKMessageType& aMsgType)
{
    if (aMsgType.number() == eMsgAPIOperation)
        ApiOperationCmd();
    else if (aMsgType.number() == eMsgPointerEvent)
        PointerEventCmd();
    else
        MessageDispatcher::Dispatch(aMsgType);
}

void TestDispatcher::Reply(const QString& name, const QString& value)
{
    EVKArgs::MakeArg(SQLResult(), name, value);
}

void TestDispatcher::ApiOperationCmd()
{
    const QString mode = theArgs.NamedScalar(QStringLiteral("mode"), false);
    if (mode == QLatin1String("echo")) {
        Reply(QStringLiteral("value"), theArgs.NamedScalar(QStringLiteral("value"), true));
    } else if (mode == QLatin1String("fail")) {
        _EVKThrow(theArgs.NamedScalar(QStringLiteral("message"), true), __FILE__, __LINE__);
    } else if (mode == QLatin1String("sleep")) {
        const unsigned long ms = theArgs.NamedScalar(QStringLiteral("ms"), false).toULong();
        Recorded(theArgs.NamedScalar(QStringLiteral("tag"), true), [ms] { QThread::msleep(ms); });
    } else if (mode == QLatin1String("blob")) {
        const int size = theArgs.NamedScalar(QStringLiteral("size"), false).toInt();
        const quint32 seed = theArgs.NamedScalar(QStringLiteral("seed"), false).toUInt();
        Reply(QStringLiteral("data"), seed ? TestPayload::random(size, seed) : TestPayload::repeated(size));
    } else if (mode == QLatin1String("digest")) {
        const QByteArray data = theArgs.NamedScalar(QStringLiteral("data"), true).toUtf8();
        Reply(QStringLiteral("size"), QString::number(data.size()));
        Reply(QStringLiteral("sha1"), QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex()));
    } else if (mode == QLatin1String("report")) {
        ServerSocket::ConnectionsReport(SQLResult());
    } else if (mode == QLatin1String("push")) {
        std::vector<QString> push;
        EVKArgs::MakeArg(push, QStringLiteral("count"), theArgs.NamedScalar(QStringLiteral("count"), true));
        EVKParsedArgs reply;
        const EVKError error = ServerSocket::SendCommand(EVKMessageType(eMsgPointerEvent), push, &reply, theNode, QString());
        if (!!error)
            _EVKThrow(error, __FILE__, __LINE__);
        Reply(QStringLiteral("seen"), reply.NamedScalar(QStringLiteral("seen"), true));
    } else if (mode == QLatin1String("block")) {
        Recorded(QStringLiteral("block"), [] {
            while (!EVKDispatchThread::IsThreadAborting())
                QThread::msleep(5);
        });
    } else if (mode == QLatin1String("hold")) {
        Recorded(QStringLiteral("hold"), [] { theHold.acquire(); });
    } else if (mode == QLatin1String("throw")) {
        throw 42;
    } else {
        _EVKThrow(QStringLiteral("Unknown mode ") + mode, __FILE__, __LINE__);
    }
}

void TestDispatcher::PointerEventCmd()
{
    Reply(QStringLiteral("seen"), theArgs.NamedScalar(QStringLiteral("count"), true));
}
