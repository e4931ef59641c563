#include "evk/evkcomms/evknotificationevent.h"

EVKNotificationEvent::EVKNotificationEvent(char code)
    : QEvent(kType)
    , theNotificationCode(code)
{
}

EVKNotificationEvent::~EVKNotificationEvent() = default;
