/*
 * Takes EVKRequest events delivered to this object, checks that the request belongs to the
 * listener's session and runs its foreground action; other events go on to QObject, and OnAbort
 * forwards to EVKRequest.
 */
#include "evk/client/evkrequestlistener.h"

#include "evk/client/evkrequest.h"
#include "evk/evkcommon/evkassert.h"
#include "evk/evkcommon/tsanannotations.h"

#include <QVariant>

EVKRequestListener::EVKRequestListener(QObject* mainObject)
    : theMainObject(mainObject)
{
}

EVKRequestListener::~EVKRequestListener() = default;

bool EVKRequestListener::event(QEvent* event)
{
    EVKRequest* request = event->type() == EVKRequest::kType ? dynamic_cast<EVKRequest*>(event) : nullptr;
    if (!request)
        return QObject::event(event);
    EVK_HAPPENS_AFTER(request);
    // A null main object, or one without the property, counts as session 0.
    const int session = theMainObject && theMainObject->property("is_evk_secondary").toBool() ? 1 : 0;
    EVK_ASSERT(request->theSessionIndex == session);
    request->ForegroundThreadAction();
    return true;
}

void EVKRequestListener::OnAbort()
{
    EVKRequest::Abort(theMainObject);
}
