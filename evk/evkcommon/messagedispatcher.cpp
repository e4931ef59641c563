#include "evk/evkcommon/messagedispatcher.h"

#include "evk/evkcommon/evkerror.h"

std::map<EVKMessageType, MessageDispatcher::Handler> MessageDispatcher::theCommandTable;
std::map<QString, QString> MessageDispatcher::theModeTableMap;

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

// The built-in server commands register their handlers beside these as they are added.
void MessageDispatcher::Register()
{
    static const Declaration framework[] = {
        {eMsgError, "eMsgError", nullptr},
        {eMsgResultSet, "eMsgResultSet", nullptr},
        {eMsgPing, "eMsgPing", nullptr},
        {eMsgExample, "eMsgExample", nullptr},
        {eMsgLogin, "eMsgLogin", nullptr},
        {eMsgUserExample, "eMsgUserExample", nullptr},
        {eMsgListUsers, "eMsgListUsers", nullptr},
        {eMsgUpdateUser, "eMsgUpdateUser", nullptr},
        {eMsgListUser, "eMsgListUser", nullptr},
        {eMsgConsole, "eMsgConsole", nullptr},
        {eMsgAbort, "eMsgAbort", nullptr},
        {eMsgSetupFileTransfer, "eMsgSetupFileTransfer", nullptr},
        {eMsgFileTransfer, "eMsgFileTransfer", nullptr},
        {eMsgSendFileAsBase64Block, "eMsgSendFileAsBase64Block", nullptr},
        {eMsgTest, "eMsgTest", nullptr},
        {eMsgEmptyFileTransfer, "eMsgEmptyFileTransfer", nullptr},
        {eMsgNop, "eMsgNop", &MessageDispatcher::NopCmd},
        {eMsgDBObject, "eMsgDBObject", &MessageDispatcher::DBObjectCmd},
        {eMsgDBObjectPhase2, "eMsgDBObjectPhase2", &MessageDispatcher::DBObjectPhase2Cmd},
        {eMsgSendFileAsBase64Epilog, "eMsgSendFileAsBase64Epilog", nullptr},
        {eMsgDBObjectEVKBuiltin, "eMsgDBObjectEVKBuiltin", nullptr},
        {eMsgEmittableResult, "eMsgEmittableResult", nullptr},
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
