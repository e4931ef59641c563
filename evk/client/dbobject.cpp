#include "evk/client/dbobject.h"

#include "evk/client/dbobjectrequest.h"
#include "evk/client/evkmainobject.h"
#include "evk/client/evkrequest.h"
#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkassert.h"

#include <QWidget>

std::set<const DBObject*> DBObject::theInstances;

namespace {
int theNextIdentity = 1;

void addObjectArgs(std::vector<QString>& args, QObject* session, DBObject& object, const char* phase)
{
    args = EVKRequest::StdArgs(session, args);
    EVKArgs::MakeArg(args, QStringLiteral("widgetname"), object.GetObjectName().toLower());
    EVKArgs::MakeArg(args, QStringLiteral("phase"), QString::fromLatin1(phase));
}
}

DBObject::DBObject(QObject* owner, const QString& target)
    : theAnyObject(owner)
    , theOwner(owner)
    , theUpdateStarted(false)
    , theIdentity(theNextIdentity++)
    , theTargetName(target)
{
    EVKAssertInPrimaryThread();
    theInstances.insert(this);
}

DBObject::~DBObject()
{
    QWidget* owner = qobject_cast<QWidget*>(theOwner);
    if (owner && EVKRequest::GetActiveWidget(owner) == owner)
        EVKRequest::ClearActiveWidget(owner);
    EVKAssertInPrimaryThread();
    theInstances.erase(this);
}

void DBObject::ArgsForUpdate(std::vector<QString>& args)
{
    args = theUpdateArgs;
}

void DBObject::UpdateResult(const std::vector<QString>&, const EVKParsedArgs&)
{
}

void DBObject::Failed()
{
    theUpdateStarted = true;
}

bool DBObject::IsEVKBuiltinFunction()
{
    return false;
}

void DBObject::FetchMore(QWidget* widget, const std::vector<QString>& extra)
{
    std::vector<QString> args;
    if (!ArgsForFetchMore(args))
        return;
    args.insert(args.end(), extra.begin(), extra.end());
    addObjectArgs(args, theAnyObject ? theAnyObject : widget, *this, "fetchmore");
    DBObjectRequest::Factory(widget, args, this, widget, theTargetName);
}

void DBObject::DoUpdate(QWidget* widget)
{
    EVK_ASSERT_AT(theAnyObject, "DoUpdate", "../client/dbobject", 68);
    std::vector<QString> args;
    ArgsForUpdate(args);
    addObjectArgs(args, theAnyObject, *this, "update");
    DBObjectRequest::Factory(theAnyObject, args, this, widget, theTargetName);
    theUpdateStarted = true;
}

void DBObject::OnCancel(QWidget* widget)
{
    if (theUpdateStarted)
        EVKRequest::Abort(widget);
}

bool DBObject::Exists(const DBObject* object, int identity)
{
    EVKAssertInPrimaryThread();
    return theInstances.count(object) && object->theIdentity == identity;
}
