#include "evk/evkcommon/evksql.h"

#include "evk/evkcommon/evklog.h"

void EVKSql::InitDbms(bool)
{
    EVKLog(0x10) << "EVKSql::InitDbms()";
}

void EVKSql::TerminateDbms(bool)
{
    EVKLog(0x10) << "EVKSql::DBDisconnect()";
}
