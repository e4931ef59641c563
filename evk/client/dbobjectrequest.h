#pragma once

// The request that carries one exchange of a database object (DBObject): a fetch ("fetchmore"),
// an update ("update", with files sent around "checkin", "delete" and "leave" and an automatic
// integration after most actions) or a notification fetch ("notify"). After updates and
// notifications the reply goes to every Frame of the session and to the program's
// EVKNotification hook.
//
//   message type: 20 (eMsgDBObject), 23 (eMsgDBObjectEVKBuiltin) for built-in objects, 21 for
//   the second step of "leave"

#include "evk/client/evkrequest.h"
#include "evk/evkcommon/evkerror.h"
#include "evk/evkcommon/evkparsedargs.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

class DBObject;

class DBObjectRequest : public QObject, public EVKRequest
{
    Q_OBJECT
public:
    // For the owner's session. The widget is forgotten when it is destroyed.
    DBObjectRequest(QObject* owner, const std::vector<QString>& args, DBObject* object, QWidget* widget,
                    const QString& target);
    ~DBObjectRequest() override;

    // Makes the request and dispatches it.
    static void Factory(QObject* owner, const std::vector<QString>& args, DBObject* object, QWidget* widget,
                        const QString& target);
    // Without a database object: a successful fetch reaches the receiver's member (SLOT() text
    // taking a std::vector<QString> and an EVKParsedArgs) through the ok signal.
    static void Factory(QObject* owner, const std::vector<QString>& args, QObject* receiver, const char* member,
                        const QString& target);

    // The files that the arguments name, through the program's EVKClientSendFiles.
    EVKError SendFiles(const EVKParsedArgs& args);
    // The saved reply to the session's frames (when it carries notification types) and to the
    // program's EVKNotification.
    void DoLocalNotification();

    void BackgroundThreadAction() override;
    void ForegroundThreadAction() override;

signals:
    void ok(std::vector<QString> aArgs, EVKParsedArgs aResult);
    void fail();

public slots:
    void OnParentDestroyed();

private:
    void Integrate(const QString& action);
    void ForegroundSuccess(const QString& phase);

    DBObject* const theObject;
    const int theIdentity;
    QPointer<QWidget> theWidget;
    EVKParsedArgs theSavedReply;
    int theMsgType;
    const QString theTarget;
};

// When set, updates are not followed by the automatic integration.
extern bool gNoAutoIntegrate;

// Fetches the session's notifications (main object 2 when secondary is not 0, else 1).
void EVKNotificationCallback(int secondary);
