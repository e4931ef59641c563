#pragma once

// The mix-in of a client object whose contents live in a server-side database object: a dialog,
// page or model inherits it, says which arguments describe it, and receives the server's
// answers. A fetch ("fetchmore") and an update ("update") each travel as one DBObjectRequest
// through the session's request queue. Primary thread only; a request finds out whether its
// object still exists (Exists with the identity it was made with).

#include <QString>

#include <set>
#include <vector>

class EVKParsedArgs;
class QObject;
class QWidget;

class DBObject
{
public:
    // The owner's session supplies the standard arguments; the empty target is the default server.
    DBObject(QObject* owner, const QString& target);
    virtual ~DBObject();

    DBObject(const DBObject&) = delete;
    DBObject& operator=(const DBObject&) = delete;

    // The arguments that describe the object for a fetch; false: nothing to fetch.
    virtual bool ArgsForFetchMore(std::vector<QString>& args) = 0;
    // A successful fetch, with the request's arguments.
    virtual void FetchResult(const std::vector<QString>& args, const EVKParsedArgs& reply) = 0;
    // Sent lower-cased as "widgetname".
    virtual QString GetObjectName() = 0;
    // The stored update arguments.
    virtual void ArgsForUpdate(std::vector<QString>& args);
    virtual void UpdateResult(const std::vector<QString>& args, const EVKParsedArgs& reply);
    // A failed update.
    virtual void Failed();
    // True sends the object's requests as eMsgDBObjectEVKBuiltin instead of eMsgDBObject.
    virtual bool IsEVKBuiltinFunction();
    // Sends the update arguments; theAnyObject must be set.
    virtual void DoUpdate(QWidget* widget);

    // Fetches for the widget, with extra arguments after the object's own.
    void FetchMore(QWidget* widget, const std::vector<QString>& extra);
    // Aborts the widget session's running request once an update has started.
    void OnCancel(QWidget* widget);

    // Whether the object is alive and has that identity (a newer object at the same address has
    // another).
    static bool Exists(const DBObject* object, int identity);

    int Identity() const { return theIdentity; }
    const QString& TargetName() const { return theTargetName; }
    bool UpdateStarted() const { return theUpdateStarted; }

    QObject* theAnyObject;
    std::vector<QString> theUpdateArgs;

    static std::set<const DBObject*> theInstances;

protected:
    QObject* const theOwner;
    bool theUpdateStarted;

private:
    const int theIdentity;
    const QString theTargetName;
};
