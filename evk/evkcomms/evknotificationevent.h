#pragma once

// A server's one-character notification, posted to the client program's main object(s) when an
// 'N' record arrives. The receiving event loop deletes it.

#include <QEvent>

class EVKNotificationEvent : public QEvent
{
public:
    // Registered once (1001 when that is free).
    static const QEvent::Type kType;

    explicit EVKNotificationEvent(char code);
    ~EVKNotificationEvent() override;

    const char theNotificationCode;
};
