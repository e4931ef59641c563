#pragma once

// A server's one-character notification, posted to the client program's main object(s) when an
// 'N' record arrives. The receiving event loop deletes it.

#include <QEvent>

class EVKNotificationEvent : public QEvent
{
public:
    static const QEvent::Type kType = QEvent::Type(1001);

    explicit EVKNotificationEvent(char code);
    ~EVKNotificationEvent() override;

    const char theNotificationCode;
};
