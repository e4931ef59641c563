#include "evk/evkcommon/messagedispatcher.h"

void MessageDispatcher::Register()
{
}
