#pragma once

// The program dispatcher of the server tests, for the server and the client side alike: the
// built-in commands of the framework, a database-object command that runs the framework's
// building blocks by "phase", and message 6145 with a few "mode" verbs.
//
//   type 20, phase: load (descending y/n), renameload, add, editload, edit (edit then rename),
//                   rename, delete, permissionsload, permissionsupdate
//   6145, mode:     whoami   -> claimed (the request's _user_id_), session (the login's user)
//                   logout   -> the session forgets its login
//                   download (source, target, file_id) -> the server's file sent to the client
//                   legacycomplete (target)   -> the session's legacy upload stored at target
//                   legacysend (source)       -> the file sent to the client as legacy pieces

#include "evk/evkcommon/messagedispatcher.h"

#include <QMutex>
#include <QStringList>

class ServerDispatcher : public MessageDispatcher
{
    Q_OBJECT
public:
    using MessageDispatcher::MessageDispatcher;

    // Declares 6145 and registers the factory for 0..25 and 6145.
    static void Register();
    // What the program hooks saw: deletes by table, report index modes.
    static QStringList Seen();
    static void ClearSeen();

    void Dispatch(const EVKMessageType& aMsgType) override;
    QString TypeForTable(const QString& table) override;
    void DBObjectCmd() override;
    void DBObjectCmd_simple_crud_delete_specialisation(const QString& table) override;
    void SpecialisedReportIndex(const QString& report) override;

private:
    void ApiOperationCmd();
    void Download();
};
