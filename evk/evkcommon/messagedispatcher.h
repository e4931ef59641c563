#pragma once

// The short-lived object that runs one received command. The dispatch thread of the sending node
// asks the registry for a dispatcher of the message type's range, calls Dispatch, takes the
// response (the dispatcher's SQLResult rows when Dispatch returns) and deletes it. Each program
// derives its own dispatcher, keeps its own command table and registers a factory with
// EVKRegisterDispatcherInstantiationFunc; Dispatch of a program's class looks in its own table
// first and then here.

#include "evk/evkcommon/evkmessagetype.h"
#include "evk/evkcommon/evknode.h"
#include "evk/evkcommon/evksql.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <map>
#include <utility>
#include <vector>

class EVKDispatchThread;
class EVKParsedArgs;

class MessageDispatcher : public QObject, public EVKSql
{
    Q_OBJECT
public:
    typedef void (MessageDispatcher::*Handler)();

    // The form factories use: the database context is bound to the node and watches the thread.
    MessageDispatcher(const EVKParsedArgs& args, std::vector<QString>& response, const QString& peerAddress,
                      const EVKNODE& node, EVKDispatchThread& thread);
    // Without a peer: node (0, empty), no address, no thread.
    MessageDispatcher(const EVKParsedArgs& args, std::vector<QString>& response);
    ~MessageDispatcher() override;

    // Sets the handler of a type; a second registration replaces the first.
    static void AddCommandHandler(int type, Handler handler);
    // Declares the framework's message types and registers their handlers; EVKInit calls it.
    static void Register();

    // Answers with an empty response.
    void NopCmd();
    // Rolls back the node's open database work and marks it aborted.
    void CancelDatabaseRequest();

    // Database-object table names to message-type text; a program that is asked overrides it.
    virtual QString TypeForTable(const QString& table);
    virtual void MyCommandHandler(const EVKMessageType& type);
    // Runs the handler of the type; a type without one fails the command (a thrown EVKError).
    virtual void Dispatch(const EVKMessageType& aMsgType);
    virtual QString GetSpecialisedLoginInfo(const QString& peerAddress);
    virtual void DBObjectCmd();
    virtual void DBObjectPhase2Cmd();
    virtual void DBObjectCmd_simple_crud_delete_specialisation(const QString& table);
    virtual void SpecialisedReportIndex(const QString& report);

    const EVKParsedArgs& theArgs;
    const EVKNODE theNode;
    const QString thePeerAddress;

    // Written only while the process starts, read afterwards.
    static std::map<EVKMessageType, Handler> theCommandTable;
    static std::map<QString, QString> theModeTableMap;

signals:
    void sigEmittableResult(const QByteArray& result);

protected:
    // Fails the running command: a base operation that the program's class must provide.
    [[noreturn]] void NotProvided(const char* operation) const;
};

// Makes the program's dispatcher for one command; the caller owns it.
typedef MessageDispatcher* (*EVKDispatcherFactory)(const EVKParsedArgs& args, std::vector<QString>& response,
                                                   const QString& peerAddress, const EVKNODE& node,
                                                   EVKDispatchThread& thread);

// Registers the factory for the message types low..high; the same range again replaces it.
void EVKRegisterDispatcherInstantiationFunc(EVKDispatcherFactory factory, int low, int high);
// A dispatcher from the factory whose range is exactly the type, else from the first range (in
// (low, high) order) that contains it; null when none does.
MessageDispatcher* EVKInstantiateMessageDispatcher(const EVKParsedArgs& args, std::vector<QString>& response,
                                                   const QString& peerAddress, int type, const EVKNODE& node,
                                                   EVKDispatchThread& thread);

// Orders QString keys by their lower-cased text: keys that differ only in case are one key.
struct evknocase
{
    bool operator()(const QString& a, const QString& b) const { return a.toLower() < b.toLower(); }
};
