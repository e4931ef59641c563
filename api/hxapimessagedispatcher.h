#pragma once

// The library's message dispatcher: the daemon's pushes of pointer-event records (message 5120)
// go to the event thread; the framework's own messages (0 to 25) to the framework's handlers.

#include "evk/evkcommon/messagedispatcher.h"

#include <map>

class HXApiMessageDispatcher : public MessageDispatcher
{
public:
    typedef void (HXApiMessageDispatcher::*Handler)();

    HXApiMessageDispatcher(const EVKParsedArgs& args, std::vector<QString>& response, const QString& peerAddress,
                           const EVKNODE& node, EVKDispatchThread& thread);
    ~HXApiMessageDispatcher() override;

    // Declares 5120 and registers the factory for 0..25 and 5120; the framework start calls it.
    static void Register();
    static MessageDispatcher* InstantiateMessageDispatcher(const EVKParsedArgs& args, std::vector<QString>& response,
                                                           const QString& peerAddress, const EVKNODE& node,
                                                           EVKDispatchThread& thread);
    static void AddCommandHandler(int type, Handler handler);

    QString TypeForTable(const QString& table) override;
    // This library's handler of the type, else the framework's.
    void Dispatch(const EVKMessageType& aMsgType) override;
    // Decodes the records of "encoded" and hands their whole 164-byte units to the event thread.
    void PointerEventCmd();

    static std::map<int, Handler> theCommandTable;
};
