/*
 * Gives the notification event its process-wide event type and carries one character to the
 * receiving loop.
 */
#include "evk/evkcomms/evknotificationevent.h"

const QEvent::Type EVKNotificationEvent::kType = QEvent::Type(QEvent::registerEventType(QEvent::User + 1));

EVKNotificationEvent::EVKNotificationEvent(char code)
    : QEvent(kType)
    , theNotificationCode(code)
{
}

EVKNotificationEvent::~EVKNotificationEvent() = default;
