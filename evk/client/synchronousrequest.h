#pragma once

// The request behind a synchronous call: its background action exchanges the message with the
// server on the request thread, its foreground action hands the outcome to the waiting object.

#include "evk/client/evkrequest.h"
#include "evk/evkcommon/evkmessagetype.h"

#include <QString>

#include <vector>

class QWidget;
class SynchronousObj;

class SynchronousRequest : public EVKRequest
{
public:
    // A request that was never run tells its waiter "Cancelled by user".
    ~SynchronousRequest() override;

    // Makes the request for the widget (null: the primary main object) and dispatches it.
    static void Factory(QWidget* widget, const std::vector<QString>& args, const EVKMessageType& type,
                        SynchronousObj* object, const QString& target);

    void ForegroundThreadAction() override;
    void BackgroundThreadAction() override;

    EVKMessageType theMsgType;
    SynchronousObj* theObj;
    QString theTarget;

private:
    SynchronousRequest(QWidget* widget, const std::vector<QString>& args, const EVKMessageType& type,
                       SynchronousObj* object, const QString& target);

    bool theDelivered = false;
};
