#pragma once

// The short-lived object that runs one received command. The dispatch thread of the sending node
// asks the registry for a dispatcher of the message type's range, calls Dispatch, takes the
// response (the dispatcher's SQLResult rows when Dispatch returns) and deletes it. Each program
// derives its own dispatcher, keeps its own command table and registers a factory with
// EVKRegisterDispatcherInstantiationFunc; Dispatch of a program's class looks in its own table
// first and then here.

#include "evk/evkcommon/evkerror.h"
#include "evk/evkcommon/evkmessagetype.h"
#include "evk/evkcommon/evknode.h"
#include "evk/evkcommon/evksql.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class EVKDispatchThread;
class EVKParsedArgs;
class QFile;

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

    // The built-in server commands (evk/server/builtincommands.cpp).
    void PingCmd();
    void ExampleCmd();
    void ConsoleCmd();
    void AbortCmd();
    void TestCmd();

    // Users and login (evk/server/usercommands.cpp). A session's user is the one its login named:
    // the rights checks ask the dispatch thread for it and never read a "_user_id_" argument.
    void LoginCmd();
    void ListUsersCmd();
    void UpdateUserCmd();
    void ListUserCmd();
    // Fails with "Not authorised" when the session has no login (or, with administrator, when
    // its user is no administrator of a secured system) and with "User not found" when its user
    // is gone or disabled. On a client the sender is its server, which needs no login.
    void AuthoriseCommand(bool administrator);
    // Whether the session's user has admin "y" (either case); "User not found" without one.
    bool IsAdmin();

    // The database-object building blocks (evk/server/dbobject*.cpp).
    void DBObjectEVKBuiltinCmd_reportframe_load();
    void DBObjectCmd_simple_crud_load(bool ascending);
    void DBObjectCmd_simplerename_load();
    void DBObjectCmd_simpleadd_update();
    void DBObjectCmd_simple_crud_delete();
    void EVKDBObjectCmd_simple_edit_load();
    // Opens a transaction that the calling program command ends (rename or delete commit it).
    void EVKDBObjectCmd_simple_edit_update();
    void DBObjectCmd_simplerename_update();
    void DBObjectCmd_permissions_load();
    void DBObjectCmd_permissions_update();
    void EmittableResultCmd();

    // File transfer (evk/server/filetransfercommands.cpp, legacyfiletransfer.cpp). On a server
    // every path a client names is touched with that client's file-system rights.
    void SetupFileTransferCmd();
    void EmptyFileTransferCmd();
    void SendFileAsBase64BlockCmd();
    void SendFileAsBase64EpilogCmd();
    // Completes the legacy upload of the command's node into target.
    void LegacyCompleteFileReceive(const QString& target);
    // Completes a legacy download on a client into target.
    EVKError LegacyClientCompleteFileReceive(const QString& target);
    // Sends the open file to the command's node as legacy pieces, then the epilog.
    void LegacyTransmitFileToClient(QFile& file);

    // Database-object table names to message-type text; a program that is asked overrides it.
    virtual QString TypeForTable(const QString& table);
    virtual void MyCommandHandler(const EVKMessageType& type);
    // Runs the handler of the type; a type without one fails the command (a thrown EVKError).
    virtual void Dispatch(const EVKMessageType& aMsgType);
    virtual QString GetSpecialisedLoginInfo(const QString& peerAddress);
    virtual void DBObjectCmd();
    virtual void DBObjectPhase2Cmd();
    // Message 23: the report loader for "reportframe"/"fetchmore", else the caller's user check.
    virtual void DBObjectEVKBuiltinCmd();
    virtual void DBObjectCmd_simple_crud_delete_specialisation(const QString& table);
    virtual void SpecialisedReportIndex(const QString& report);

    const EVKParsedArgs& theArgs;
    const EVKNODE theNode;
    const QString thePeerAddress;

    // Written only while the process starts, read afterwards.
    static std::map<EVKMessageType, Handler> theCommandTable;
    static std::map<QString, QString> theModeTableMap;

    // A node's legacy upload: the pieces so far in a temporary file. Under theLegacyFileMutex.
    struct LegacyFileEntry;
    static std::map<EVKNODE, std::shared_ptr<LegacyFileEntry>> theLegacyFileControl;
    static QMutex theLegacyFileMutex;

signals:
    void sigEmittableResult(const QByteArray& result);

protected:
    // Fails the running command: a base operation that the program's class must provide.
    [[noreturn]] void NotProvided(const char* operation) const;
    // Appends name=value to the response.
    void Reply(const QString& name, const QString& value);
    // True when a client runs the command for its server; a dispatcher without a dispatch
    // thread counts as a server's.
    bool FromOwnServer() const;
    // The user id the session's login recorded; empty without a login.
    QString SessionUserId() const;
    // Runs work with the file-system rights of the client that sent the command; on a client
    // work runs as it is. Fails with "Not authorised" when the client cannot be identified.
    void RunWithPeerRights(const std::function<void()>& work) const;

private:
    void Login();
    void ChangePassword();
    void AddUser(const QString& password, bool mustChange);
    void ModifyUser(const QString& password, bool mustChange);
    // The table of the request's "mode"; empty for an unknown mode.
    QString ModeTable() const;
    // The (column, value) pairs of the field arguments that "fields" names.
    std::vector<std::pair<QString, QString>> FieldValues(bool withParent) const;
    void RefuseUsedFacet(const QString& id);
    void DeleteCostsOfProcesses(const QString& processCondition);
    QString ReportSql(const QString& type, const QString& fixedName, QString& indexMode);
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
