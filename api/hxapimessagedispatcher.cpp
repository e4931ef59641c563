#include "api/hxapimessagedispatcher.h"

#include "api/apieventsink.h"
#include "api/include/vornpointerevent.h"

#include "evk/evkcommon/evkparsedargs.h"
#include "evk/evkcommon/evkutils.h"

std::map<int, HXApiMessageDispatcher::Handler> HXApiMessageDispatcher::theCommandTable;

namespace {
const int kFirstFrameworkType = 0;
const int kLastFrameworkType = 25;
}

HXApiMessageDispatcher::HXApiMessageDispatcher(const EVKParsedArgs& args, std::vector<QString>& response,
                                               const QString& peerAddress, const EVKNODE& node,
                                               EVKDispatchThread& thread)
    : MessageDispatcher(args, response, peerAddress, node, thread)
{
}

HXApiMessageDispatcher::~HXApiMessageDispatcher() = default;

void HXApiMessageDispatcher::Register()
{
    EVKMessageType::DeclareMessage(eMsgPointerEvent, QStringLiteral("eMsgPointerEvent"));
    AddCommandHandler(eMsgPointerEvent, &HXApiMessageDispatcher::PointerEventCmd);
    EVKRegisterDispatcherInstantiationFunc(&HXApiMessageDispatcher::InstantiateMessageDispatcher, kFirstFrameworkType,
                                           kLastFrameworkType);
    EVKRegisterDispatcherInstantiationFunc(&HXApiMessageDispatcher::InstantiateMessageDispatcher, eMsgPointerEvent,
                                           eMsgPointerEvent);
}

MessageDispatcher* HXApiMessageDispatcher::InstantiateMessageDispatcher(const EVKParsedArgs& args,
                                                                        std::vector<QString>& response,
                                                                        const QString& peerAddress,
                                                                        const EVKNODE& node, EVKDispatchThread& thread)
{
    return new HXApiMessageDispatcher(args, response, peerAddress, node, thread);
}

void HXApiMessageDispatcher::AddCommandHandler(int type, Handler handler)
{
    theCommandTable[type] = handler;
}

QString HXApiMessageDispatcher::TypeForTable(const QString&)
{
    return QStringLiteral("0");
}

void HXApiMessageDispatcher::Dispatch(const EVKMessageType& aMsgType)
{
    const auto found = theCommandTable.find(aMsgType.number());
    if (found == theCommandTable.end()) {
        MessageDispatcher::Dispatch(aMsgType);
        return;
    }
    (this->*(found->second))();
}

// One hand-over per message: the event thread takes the records in order. Bytes after the last
// whole record of an element are dropped there, so later elements stay aligned.
void HXApiMessageDispatcher::PointerEventCmd()
{
    const std::vector<QString>& elements = theArgs.NamedVector(QStringLiteral("encoded"));
    int decoded = 0;
    for (const QString& element : elements)
        decoded += element.size() / 4 * 3;
    QByteArray records;
    records.reserve(decoded);
    for (const QString& element : elements) {
        const int at = records.size();
        if (!AppendStrictBase64(element, records)) {
            records.resize(at);
            records.append(QByteArray::fromBase64(element.toLatin1()));
        }
        records.resize(records.size() - (records.size() - at) % kPointerEventSize);
    }
    if (!records.isEmpty())
        APIEventSink::Emit(records);
}
