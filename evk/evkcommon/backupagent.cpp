#include "evk/evkcommon/backupagent.h"

#include "evk/evkcommon/evklog.h"

BackupAgent::BackupAgent()
{
    EVKLog(0x10) << "BackupAgent::BackupAgent()";
}
