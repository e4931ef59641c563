#pragma once

// A status text for the session's status strip, shown in the order of the session's requests:
// once every request queued before it has finished.

#include "evk/client/evkrequest.h"

class QWidget;

class StatusBarTextRequest : public EVKRequest
{
public:
    // args holds "text".
    StatusBarTextRequest(QObject* object, const std::vector<QString>& args);

    void BackgroundThreadAction() override;
    // A non-empty text replaces the strip's status text; an empty one leaves it.
    void ForegroundThreadAction() override;
};

// Queues the text for the widget's session.
void EVKSetStatusBarText(QWidget* widget, const QString& text);
