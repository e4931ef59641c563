/*
 * Plays the server for the GUI tests: a database-object command is logged, looked up in a table
 * and answered with reply items or a thrown error. Tests fill the table and read the log while
 * dispatch threads use them, so one mutex guards both containers. The two hold flags are atomics
 * outside it, so a test can poll and release a waiting command.
 */
#include "guidispatcher.h"

#include "evk/evkcomms/evkdispatchthread.h"
#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkmessagetype.h"

#include <QMap>
#include <QMutex>
#include <QThread>

#include <atomic>

namespace {
QMutex theMutex;
QMap<QString, GuiDispatcher::Answer> theAnswers;
QList<GuiDispatcher::Command> theCommands;
std::atomic<bool> theHolding{false};
std::atomic<bool> theReleased{false};

// Type 20 with testobject, update and rename gives "20|testobject|update|rename"; an empty part
// keeps its place between the bars.
QString keyOf(int type, const QString& widgetName, const QString& phase, const QString& action)
{
    return QStringLiteral("%1|%2|%3|%4").arg(type).arg(widgetName, phase, action);
}

MessageDispatcher* make(const EVKParsedArgs& args, std::vector<QString>& response, const QString& peerAddress,
                        const EVKNODE& node, EVKDispatchThread& thread)
{
    return new GuiDispatcher(args, response, peerAddress, node, thread);
}
}

void GuiDispatcher::Register()
{
    EVKRegisterDispatcherInstantiationFunc(make, 0, 25);
}

void GuiDispatcher::SetAnswer(int type, const QString& widgetName, const QString& phase, const QString& action,
                              const Answer& answer)
{
    QMutexLocker lock(&theMutex);
    theAnswers.insert(keyOf(type, widgetName, phase, action), answer);
}

void GuiDispatcher::ClearAnswers()
{
    QMutexLocker lock(&theMutex);
    theAnswers.clear();
}

QList<GuiDispatcher::Command> GuiDispatcher::Commands()
{
    QMutexLocker lock(&theMutex);
    return theCommands;
}

void GuiDispatcher::ClearCommands()
{
    QMutexLocker lock(&theMutex);
    theCommands.clear();
}

bool GuiDispatcher::Holding()
{
    return theHolding;
}

void GuiDispatcher::Release()
{
    theReleased = true;
}

void GuiDispatcher::Dispatch(const EVKMessageType& type)
{
    // Database-object commands are logged in Reply(); logging them here too would count them
    // twice.
    if (type.number() == eMsgLogin) {
        QMutexLocker lock(&theMutex);
        theCommands.append(Command{eMsgLogin, theArgs});
    }
    MessageDispatcher::Dispatch(type);
}

void GuiDispatcher::DBObjectCmd()
{
    Reply(eMsgDBObject);
}

void GuiDispatcher::DBObjectPhase2Cmd()
{
    Reply(eMsgDBObjectPhase2);
}

void GuiDispatcher::DBObjectEVKBuiltinCmd()
{
    Reply(eMsgDBObjectEVKBuiltin);
}

void GuiDispatcher::Reply(int type)
{
    const auto scalar = [this](const char* name) { return theArgs.NamedScalar(QString::fromLatin1(name), true); };
    GuiDispatcher::Answer answer;
    {
        // The lock ends before the hold below, so Commands() can be read while a command waits.
        QMutexLocker lock(&theMutex);
        theCommands.append(Command{type, theArgs});
        answer = theAnswers.value(keyOf(type, scalar("widgetname"), scalar("phase"), scalar("action")));
    }
    if (answer.hold) {
        // Cleared before theHolding is set: a test that waits for Holding() and then calls
        // Release() cannot have its release overwritten.
        theReleased = false;
        theHolding = true;
        while (!theReleased && !EVKDispatchThread::IsThreadAborting())
            QThread::msleep(5);
        theHolding = false;
    }
    if (!answer.error.isEmpty())
        _EVKThrow(answer.error, __FILE__, __LINE__);
    for (const QString& item : answer.items) {
        // Splits at the first '=', so a value may itself contain one.
        const int equals = item.indexOf(QLatin1Char('='));
        MessageDispatcher::Reply(item.left(equals), item.mid(equals + 1));
    }
}
