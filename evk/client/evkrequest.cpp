#include "evk/client/evkrequest.h"

#include "evk/evkcommon/evklog.h"

void EVKRequest::Start(QObject*)
{
    EVKLog(0x10) << "EVKRequest::Start()";
}

void EVKRequest::Started(QObject*)
{
    EVKLog(0x10) << "EVKRequest::Started()";
}

void EVKRequest::Stop(QObject*)
{
    EVKLog(0x10) << "EVKRequest::Stop()";
}
