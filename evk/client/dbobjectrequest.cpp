#include "evk/client/dbobjectrequest.h"

#include "evk/client/dbobject.h"
#include "evk/client/evktreemodel.h"
#include "evk/client/frame.h"
#include "evk/evkcomms/clientsocket.h"
#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkhooks.h"
#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evkmessagetype.h"

#include <set>

bool gNoAutoIntegrate = false;

namespace {
const std::set<QString> kIntegratedActions = {
    QStringLiteral("checkin"), QStringLiteral("checkout"), QStringLiteral("uncheckout"), QStringLiteral("rename"),
    QStringLiteral("newfolder"), QStringLiteral("move"), QStringLiteral("delete"), QStringLiteral("exclude"),
    QStringLiteral("new"), QStringLiteral("join"), QStringLiteral("add"), QStringLiteral("leave")};

QString argOf(const std::vector<QString>& args, const char* name)
{
    return EVKArgs::NamedArg(args, QString::fromLatin1(name), true);
}

// The object description of the integration: element i of each of the reply's three vectors.
void addObjectVectors(std::vector<QString>& args, const EVKParsedArgs& reply, const char* projects, const char* objects,
                      const char* types)
{
    const std::vector<QString>& projectIds = reply.NamedVector(QString::fromLatin1(projects));
    const std::vector<QString>& objectIds = reply.NamedVector(QString::fromLatin1(objects));
    const std::vector<QString>& objectTypes = reply.NamedVector(QString::fromLatin1(types));
    for (unsigned i = 0; i < projectIds.size(); ++i) {
        EVKArgs::MakeIndexedArg(args, QStringLiteral("project_id"), i, projectIds[i]);
        EVKArgs::MakeIndexedArg(args, QStringLiteral("object_id"), i, i < objectIds.size() ? objectIds[i] : QString());
        EVKArgs::MakeIndexedArg(args, QStringLiteral("object_type"), i, i < objectTypes.size() ? objectTypes[i] : QString());
    }
}
}

DBObjectRequest::DBObjectRequest(QObject* owner, const std::vector<QString>& args, DBObject* object, QWidget* widget,
                                 const QString& target)
    : EVKRequest(owner, args)
    , theObject(object)
    , theIdentity(object ? object->Identity() : 0)
    , theWidget(widget)
    , theMsgType(object && object->IsEVKBuiltinFunction() ? eMsgDBObjectEVKBuiltin : eMsgDBObject)
    , theTarget(target)
{
    if (widget)
        connect(widget, &QObject::destroyed, this, &DBObjectRequest::OnParentDestroyed);
}

DBObjectRequest::~DBObjectRequest() = default;

void DBObjectRequest::Factory(QObject* owner, const std::vector<QString>& args, DBObject* object, QWidget* widget,
                              const QString& target)
{
    (new DBObjectRequest(owner, args, object, widget, target))->Dispatch();
}

void DBObjectRequest::Factory(QObject* owner, const std::vector<QString>& args, QObject* receiver, const char* member,
                              const QString& target)
{
    DBObjectRequest* request = new DBObjectRequest(owner, args, nullptr, nullptr, target);
    if (receiver)
        connect(request, SIGNAL(ok(std::vector<QString>, EVKParsedArgs)), receiver, member);
    request->Dispatch();
}

void DBObjectRequest::OnParentDestroyed()
{
    theWidget = nullptr;
}

EVKError DBObjectRequest::SendFiles(const EVKParsedArgs& args)
{
    return EVKClientSendFiles(args, this);
}

void DBObjectRequest::BackgroundThreadAction()
{
    const QString phase = argOf(theRequestArgs, "phase");
    const QString action = argOf(theRequestArgs, "action");
    const bool update = phase == QLatin1String("update");
    if (update && (action == QLatin1String("checkin") || action == QLatin1String("delete"))) {
        theError = SendFiles(EVKParsedArgs(theRequestArgs));
        if (!!theError)
            return;
    }
    theError = ClientSocket::SendCommand(theTarget, static_cast<unsigned long>(theMsgType), theRequestArgs, &theReply,
                                         QString(), this);
    if (!!theError)
        return;
    theSavedReply = theReply;
    if (!update)
        return;
    if (action == QLatin1String("leave")) {
        theError = EVKClientSendFiles(theReply, this);
        if (!!theError)
            return;
        theError = ClientSocket::SendCommand(theTarget, eMsgDBObjectPhase2, theRequestArgs, &theReply, QString(), this);
    }
    if (!theError && !gNoAutoIntegrate && kIntegratedActions.count(action))
        Integrate(action);
}

void DBObjectRequest::Integrate(const QString& action)
{
    std::vector<QString> args = theRequestArgs;
    EVKArgs::RemoveNamed(args, {QStringLiteral("action"), QStringLiteral("widgetname")});
    const bool added = action == QLatin1String("newfolder") || action == QLatin1String("add");
    const bool moved = action == QLatin1String("rename") || action == QLatin1String("move");
    if (added || moved) {
        EVKArgs::RemoveNamed(args, {QStringLiteral("status"), QStringLiteral("object_type"), QStringLiteral("object_id"),
                                    QStringLiteral("project_id")});
        if (added)
            addObjectVectors(args, theReply, "added_project_id", "added_object_id", "added_object_type");
        else
            addObjectVectors(args, theReply, "project_id", "object_id", "object_type");
    }
    EVKArgs::MakeArg(args, QStringLiteral("action"), QStringLiteral("integrate"));
    EVKArgs::MakeArg(args, QStringLiteral("widgetname"), QStringLiteral("multiconfirm"));
    const bool leave = action == QLatin1String("leave");
    if (leave || action == QLatin1String("join"))
        EVKArgs::MakeArg(args, QStringLiteral("selectpendingprojectcontent"), QStringLiteral("y"));
    const bool forced = EVKArgs::HasNamedArg(theRequestArgs, QStringLiteral("force"))
                        && EVKArgs::NamedBoolArg(theRequestArgs, QStringLiteral("force"));
    if (!(leave && forced))
        EVKArgs::MakeArg(args, QStringLiteral("autointegrate"), QStringLiteral("y"));
    theError = ClientSocket::SendCommand(theTarget, eMsgDBObject, args, &theReply, QString(), this);
}

void DBObjectRequest::ForegroundThreadAction()
{
    Done();
    const QString phase = argOf(theRequestArgs, "phase");
    if (!theError) {
        // A framework error of the object's own handling is a failure like the server's.
        try {
            ForegroundSuccess(phase);
            return;
        } catch (const EVKError& error) {
            theError = error;
        }
        ReportError(true, true);
        return;
    }
    if (theObject && DBObject::Exists(theObject, theIdentity)) {
        EVKRequest::SetActiveWidget(theWidget);
        if (phase == QLatin1String("update"))
            theObject->Failed();
    }
    ReportError(true, true);
    // Notifications of a first step that succeeded still arrive.
    if (phase == QLatin1String("update") && !theSavedReply.NamedVector(QStringLiteral("notification_id")).empty()) {
        theReply = theSavedReply;
        DoLocalNotification();
    }
}

void DBObjectRequest::ForegroundSuccess(const QString& phase)
{
    const bool exists = theObject && DBObject::Exists(theObject, theIdentity);
    if (phase == QLatin1String("fetchmore")) {
        emit ok(theRequestArgs, theReply);
        if (!exists)
            return;
        theObject->FetchResult(theRequestArgs, theReply);
        if (EVKTreeModel* model = dynamic_cast<EVKTreeModel*>(theObject))
            model->EmitOnRefreshed();
    } else if (phase == QLatin1String("update")) {
        DoLocalNotification();
        if (exists)
            theObject->UpdateResult(theRequestArgs, theReply);
    } else if (phase == QLatin1String("notify")) {
        DoLocalNotification();
    }
}

void DBObjectRequest::DoLocalNotification()
{
    if (!theSavedReply.NamedVector(QStringLiteral("notification_type")).empty() && theMainObject) {
        for (Frame* frame : theMainObject->findChildren<Frame*>())
            frame->HandleNotification(theSavedReply);
    }
    EVKNotification(theRequestArgs, theSavedReply);
}

void EVKNotificationCallback(int secondary)
{
    QObject* main = secondary ? EVKGetMainObject2() : EVKGetMainObject1();
    std::vector<QString> args = EVKRequest::StdArgs(main, {});
    EVKArgs::MakeArg(args, QStringLiteral("widgetname"), QString());
    EVKArgs::MakeArg(args, QStringLiteral("phase"), QStringLiteral("notify"));
    EVKArgs::MakeArg(args, QStringLiteral("action"), QStringLiteral("getnotification"));
    DBObjectRequest::Factory(main, args, static_cast<DBObject*>(nullptr), nullptr, QString());
}
