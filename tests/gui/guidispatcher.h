#pragma once

// The server side of the client GUI tests: the framework's built-in commands, with the login (4)
// recorded, and database-object commands (20, 21 and 23) that are recorded and answered from a
// table the test fills.
//
//   key of an answer: "<type>|<widgetname>|<phase>|<action>"; no answer: an empty reply
//   an answer: reply items ("name=value", "name:i=value") or an error text, optionally after
//   holding the command until the test releases it

#include "evk/evkcommon/messagedispatcher.h"
#include "evk/evkcommon/evkparsedargs.h"

#include <QList>
#include <QString>
#include <QStringList>

class GuiDispatcher : public MessageDispatcher
{
    Q_OBJECT
public:
    using MessageDispatcher::MessageDispatcher;

    struct Answer
    {
        Answer(const QStringList& replyItems = {}, const QString& failure = {}, bool holdIt = false)
            : items(replyItems), error(failure), hold(holdIt) {}
        QStringList items;
        QString error;
        bool hold;
    };
    struct Command
    {
        int type;
        EVKParsedArgs args;
    };

    // Registers the factory for the framework's message types 0..25.
    static void Register();
    static void SetAnswer(int type, const QString& widgetName, const QString& phase, const QString& action,
                          const Answer& answer);
    static void ClearAnswers();
    // The login and database-object commands received so far, in order.
    static QList<Command> Commands();
    static void ClearCommands();
    // Whether a held command is running now; Release lets it end (an aborted command is only
    // abandoned by the server, and would hold the client's later commands behind it).
    static bool Holding();
    static void Release();

    void Dispatch(const EVKMessageType& type) override;
    void DBObjectCmd() override;
    void DBObjectPhase2Cmd() override;
    void DBObjectEVKBuiltinCmd() override;

private:
    void Reply(int type);
};
