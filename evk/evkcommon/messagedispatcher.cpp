#include "evk/evkcommon/messagedispatcher.h"

#include "evk/evkcomms/evkdispatchthread.h"
#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkerror.h"

std::map<EVKMessageType, MessageDispatcher::Handler> MessageDispatcher::theCommandTable;
std::map<QString, QString> MessageDispatcher::theModeTableMap;
std::map<EVKNODE, std::shared_ptr<MessageDispatcher::LegacyFileEntry>> MessageDispatcher::theLegacyFileControl;
QMutex MessageDispatcher::theLegacyFileMutex;

namespace {
std::map<std::pair<int, int>, EVKDispatcherFactory> imd;

struct Declaration
{
    int number;
    const char* name;
    MessageDispatcher::Handler handler;
};
}

MessageDispatcher::MessageDispatcher(const EVKParsedArgs& args, std::vector<QString>&, const QString& peerAddress,
                                     const EVKNODE& node, EVKDispatchThread& thread)
    : QObject(nullptr)
    , EVKSql(node)
    , theArgs(args)
    , theNode(node)
    , thePeerAddress(peerAddress)
{
    theDispatchThread = &thread;
}

MessageDispatcher::MessageDispatcher(const EVKParsedArgs& args, std::vector<QString>&)
    : QObject(nullptr)
    , EVKSql(EVKNODE(0, QString()))
    , theArgs(args)
    , theNode(0, QString())
{
}

MessageDispatcher::~MessageDispatcher() = default;

void MessageDispatcher::AddCommandHandler(int type, Handler handler)
{
    theCommandTable.erase(EVKMessageType(type));
    theCommandTable.emplace(EVKMessageType(type), handler);
}

// Type 5 has no handler: nothing sends it. Type 13 is the file itself, which the dispatch
// thread finishes.
void MessageDispatcher::Register()
{
    static const Declaration framework[] = {
        {eMsgError, "eMsgError", nullptr},
        {eMsgResultSet, "eMsgResultSet", nullptr},
        {eMsgPing, "eMsgPing", &MessageDispatcher::PingCmd},
        {eMsgExample, "eMsgExample", &MessageDispatcher::ExampleCmd},
        {eMsgLogin, "eMsgLogin", &MessageDispatcher::LoginCmd},
        {eMsgUserExample, "eMsgUserExample", nullptr},
        {eMsgListUsers, "eMsgListUsers", &MessageDispatcher::ListUsersCmd},
        {eMsgUpdateUser, "eMsgUpdateUser", &MessageDispatcher::UpdateUserCmd},
        {eMsgListUser, "eMsgListUser", &MessageDispatcher::ListUserCmd},
        {eMsgConsole, "eMsgConsole", &MessageDispatcher::ConsoleCmd},
        {eMsgAbort, "eMsgAbort", &MessageDispatcher::AbortCmd},
        {eMsgSetupFileTransfer, "eMsgSetupFileTransfer", &MessageDispatcher::SetupFileTransferCmd},
        {eMsgFileTransfer, "eMsgFileTransfer", nullptr},
        {eMsgSendFileAsBase64Block, "eMsgSendFileAsBase64Block", &MessageDispatcher::SendFileAsBase64BlockCmd},
        {eMsgTest, "eMsgTest", &MessageDispatcher::TestCmd},
        {eMsgEmptyFileTransfer, "eMsgEmptyFileTransfer", &MessageDispatcher::EmptyFileTransferCmd},
        {eMsgNop, "eMsgNop", &MessageDispatcher::NopCmd},
        {eMsgDBObject, "eMsgDBObject", &MessageDispatcher::DBObjectCmd},
        {eMsgDBObjectPhase2, "eMsgDBObjectPhase2", &MessageDispatcher::DBObjectPhase2Cmd},
        {eMsgSendFileAsBase64Epilog, "eMsgSendFileAsBase64Epilog", &MessageDispatcher::SendFileAsBase64EpilogCmd},
        {eMsgDBObjectEVKBuiltin, "eMsgDBObjectEVKBuiltin", &MessageDispatcher::DBObjectEVKBuiltinCmd},
        {eMsgEmittableResult, "eMsgEmittableResult", &MessageDispatcher::EmittableResultCmd},
    };
    for (const Declaration& row : framework) {
        EVKMessageType::DeclareMessage(row.number, QString::fromLatin1(row.name));
        if (row.handler)
            AddCommandHandler(row.number, row.handler);
    }
}

void MessageDispatcher::NopCmd()
{
}

void MessageDispatcher::CancelDatabaseRequest()
{
    SQLAbort(theNode);
}

void MessageDispatcher::Reply(const QString& name, const QString& value)
{
    EVKArgs::MakeArg(SQLResult(), name, value);
}

bool MessageDispatcher::FromOwnServer() const
{
    return theDispatchThread && !theDispatchThread->IsServer();
}

QString MessageDispatcher::SessionUserId() const
{
    return theDispatchThread ? theDispatchThread->LoggedInUserId() : QString();
}

void MessageDispatcher::NotProvided(const char* operation) const
{
    _EVKThrow(QStringLiteral("Not provided by this program: ") + QLatin1String(operation), __FILE__, __LINE__);
}

QString MessageDispatcher::TypeForTable(const QString&)
{
    NotProvided("TypeForTable");
}

void MessageDispatcher::MyCommandHandler(const EVKMessageType&)
{
    NotProvided("MyCommandHandler");
}

void MessageDispatcher::Dispatch(const EVKMessageType& aMsgType)
{
    const auto found = theCommandTable.find(aMsgType);
    if (found == theCommandTable.end())
        _EVKThrow(QStringLiteral("No handler for message type %1 (%2)").arg(aMsgType.number()).arg(aMsgType.name()),
                  __FILE__, __LINE__);
    (this->*(found->second))();
}

QString MessageDispatcher::GetSpecialisedLoginInfo(const QString&)
{
    return QString();
}

void MessageDispatcher::DBObjectCmd()
{
}

void MessageDispatcher::DBObjectPhase2Cmd()
{
}

void MessageDispatcher::DBObjectCmd_simple_crud_delete_specialisation(const QString&)
{
    NotProvided("DBObjectCmd_simple_crud_delete_specialisation");
}

void MessageDispatcher::SpecialisedReportIndex(const QString&)
{
}

void EVKRegisterDispatcherInstantiationFunc(EVKDispatcherFactory factory, int low, int high)
{
    imd[std::make_pair(low, high)] = factory;
}

MessageDispatcher* EVKInstantiateMessageDispatcher(const EVKParsedArgs& args, std::vector<QString>& response,
                                                   const QString& peerAddress, int type, const EVKNODE& node,
                                                   EVKDispatchThread& thread)
{
    for (const auto& entry : imd) {
        if (entry.first.first == type && entry.first.second == type)
            return entry.second(args, response, peerAddress, node, thread);
    }
    for (const auto& entry : imd) {
        if (entry.first.first <= type && type <= entry.first.second)
            return entry.second(args, response, peerAddress, node, thread);
    }
    return nullptr;
}
