#include "evk/client/synchronousrequest.h"

#include "evk/client/synchronousobj.h"
#include "evk/evkcomms/clientsocket.h"

#include <QWidget>

SynchronousRequest::SynchronousRequest(QWidget* widget, const std::vector<QString>& args, const EVKMessageType& type,
                                       SynchronousObj* object, const QString& target)
    : EVKRequest(widget, args)
    , theMsgType(type)
    , theObj(object)
    , theTarget(target)
{
}

SynchronousRequest::~SynchronousRequest()
{
    // Dropped from its queue (an abort, the end of request processing): the caller must not wait on.
    if (!theDelivered)
        SynchronousObj::SafeEpilog(theObj, EVKError(QStringLiteral("Cancelled by user"), QStringLiteral(__FILE__), __LINE__),
                                   theReply);
}

void SynchronousRequest::Factory(QWidget* widget, const std::vector<QString>& args, const EVKMessageType& type,
                                 SynchronousObj* object, const QString& target)
{
    (new SynchronousRequest(widget, args, type, object, target))->Dispatch();
}

void SynchronousRequest::BackgroundThreadAction()
{
    theDecodeReply = true;
    theError = ClientSocket::SendCommand(theTarget, static_cast<unsigned long>(theMsgType.number()), theRequestArgs, &theReply,
                                         QString(), nullptr);
}

void SynchronousRequest::ForegroundThreadAction()
{
    Done();
    if (!!theError && qobject_cast<QWidget*>(theMainObject))
        ReportError(true, true);
    SynchronousObj::SafeEpilog(theObj, theError, theReply);
    theDelivered = true;
}
