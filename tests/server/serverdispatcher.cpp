/*
 * Lets a client drive the server's shared database and file routines by naming the one it wants in
 * an argument. Once Register has run, make builds a ServerDispatcher for the messages registered;
 * Dispatch keeps eMsgAPIOperation for ApiOperationCmd and leaves the others to the base class.
 * DBObjectCmd then chooses by "phase" and ApiOperationCmd by "mode", and both throw on a value
 * they do not know. The overrides for deletes and report indexes only note their call in a list
 * shared by all dispatchers, which a test reads with Seen and empties with ClearSeen.
 */
#include "serverdispatcher.h"

#include "evk/evkcomms/evkdispatchthread.h"
#include "evk/evkcomms/serversocket.h"
#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkparsedargs.h"

#include <QFile>

namespace {
// Held by each function that touches theSeen, because the list is shared by the whole process and
// not owned by one dispatcher.
QMutex theSeenMutex;
QStringList theSeen;

void see(const QString& what)
{
    QMutexLocker lock(&theSeenMutex);
    theSeen << what;
}

// The new dispatcher is handed over as a bare pointer; nothing here keeps or deletes it.
MessageDispatcher* make(const EVKParsedArgs& args, std::vector<QString>& response, const QString& peerAddress,
                        const EVKNODE& node, EVKDispatchThread& thread)
{
    return new ServerDispatcher(args, response, peerAddress, node, thread);
}
}

void ServerDispatcher::Register()
{
    EVKMessageType::DeclareMessage(eMsgAPIOperation, QStringLiteral("eMsgAPIOperation"));
    EVKRegisterDispatcherInstantiationFunc(make, 0, 25);
    EVKRegisterDispatcherInstantiationFunc(make, eMsgAPIOperation, eMsgAPIOperation);
}

QStringList ServerDispatcher::Seen()
{
    // The returned list is copied while the lock is still held, so the caller can go through it
    // while new entries arrive.
    QMutexLocker lock(&theSeenMutex);
    return theSeen;
}

void ServerDispatcher::ClearSeen()
{
    QMutexLocker lock(&theSeenMutex);
    theSeen.clear();
}

void ServerDispatcher::Dispatch(const EVKMessageType& aMsgType)
{
    if (aMsgType.number() == eMsgAPIOperation)
        ApiOperationCmd();
    else
        MessageDispatcher::Dispatch(aMsgType);
}

// Every table gets the same type, whatever its name.
QString ServerDispatcher::TypeForTable(const QString&)
{
    return QStringLiteral("7");
}

// Deletes nothing itself: for a table "abc" it only leaves the entry "delete abc".
void ServerDispatcher::DBObjectCmd_simple_crud_delete_specialisation(const QString& table)
{
    see(QStringLiteral("delete ") + table);
}

void ServerDispatcher::SpecialisedReportIndex(const QString& report)
{
    see(QStringLiteral("index ") + report);
}

void ServerDispatcher::DBObjectCmd()
{
    const QString phase = theArgs.NamedScalar(QStringLiteral("phase"), false);
    // The argument asks for descending order but its negation is passed on: "descending" true
    // hands over false.
    if (phase == QLatin1String("load"))
        DBObjectCmd_simple_crud_load(!theArgs.NamedBool(QStringLiteral("descending"), true));
    else if (phase == QLatin1String("renameload"))
        DBObjectCmd_simplerename_load();
    else if (phase == QLatin1String("add"))
        DBObjectCmd_simpleadd_update();
    else if (phase == QLatin1String("editload"))
        EVKDBObjectCmd_simple_edit_load();
    else if (phase == QLatin1String("edit")) {
        // An edit changes the fields first and then the name, in one command; if the first update
        // throws, the rename is not reached.
        EVKDBObjectCmd_simple_edit_update();
        DBObjectCmd_simplerename_update();
    } else if (phase == QLatin1String("rename"))
        DBObjectCmd_simplerename_update();
    else if (phase == QLatin1String("delete"))
        DBObjectCmd_simple_crud_delete();
    else if (phase == QLatin1String("permissionsload"))
        DBObjectCmd_permissions_load();
    else if (phase == QLatin1String("permissionsupdate"))
        DBObjectCmd_permissions_update();
    else
        _EVKThrow(QStringLiteral("Unknown phase ") + phase, __FILE__, __LINE__);
}

void ServerDispatcher::ApiOperationCmd()
{
    const QString mode = theArgs.NamedScalar(QStringLiteral("mode"), false);
    if (mode == QLatin1String("whoami")) {
        // Answers with both the user id the arguments claim and the one the session holds, so the
        // caller can compare them.
        Reply(QStringLiteral("claimed"), theArgs.NamedScalar(QStringLiteral("_user_id_"), true));
        Reply(QStringLiteral("session"), SessionUserId());
    } else if (mode == QLatin1String("logout")) {
        // The null id replaces the user on the dispatch thread, not just in this command.
        theDispatchThread->SetLoggedInUserId(QString());
    } else if (mode == QLatin1String("download")) {
        Download();
    } else if (mode == QLatin1String("legacycomplete")) {
        LegacyCompleteFileReceive(theArgs.NamedScalar(QStringLiteral("target"), false));
    } else if (mode == QLatin1String("legacysend")) {
        QFile file(theArgs.NamedScalar(QStringLiteral("source"), false));
        // The open QFile itself is passed on below, and it closes when this branch ends.
        if (!file.open(QIODevice::ReadOnly))
            _EVKThrow(QStringLiteral("Cannot read ") + file.fileName(), __FILE__, __LINE__);
        LegacyTransmitFileToClient(file);
    } else {
        _EVKThrow(QStringLiteral("Unknown mode ") + mode, __FILE__, __LINE__);
    }
}

// The file goes as the server sends every file; the Nop after it collects the file's response,
// so that the client has finished it when this command answers.
void ServerDispatcher::Download()
{
    std::vector<QString> args;
    EVKArgs::MakeArg(args, QStringLiteral("target"), theArgs.NamedScalar(QStringLiteral("target"), false));
    EVKArgs::MakeArg(args, QStringLiteral("file_id"), theArgs.NamedScalar(QStringLiteral("file_id"), true));
    EVKArgs::MakeArg(args, QStringLiteral("nfile"), QStringLiteral("1"));
    EVKArgs::MakeArg(args, QStringLiteral("nfiles"), QStringLiteral("1"));
    // Only the presence of "ro" counts, so it is passed on with an empty value.
    if (theArgs.HasNamedArg(QStringLiteral("ro")))
        EVKArgs::MakeArg(args, QStringLiteral("ro"), QString());
    EVKParsedArgs reply;
    EVKError error = ServerSocket::SendCommand(EVKMessageType(eMsgFileTransfer), args, &reply, theNode,
                                               theArgs.NamedScalar(QStringLiteral("source"), false));
    // Sent only if the transfer went through, so an error from the first command is kept and
    // thrown below.
    if (!error)
        error = ServerSocket::SendCommand(EVKMessageType(eMsgNop), std::vector<QString>(), &reply, theNode, QString());
    if (!!error)
        _EVKThrow(error, __FILE__, __LINE__);
    // Has to follow the Nop: before it, the client's response to the file has not been collected
    // and the file could be missing from the list.
    std::vector<QString> confirmed;
    ServerSocket::PopAckedSentFiles(theNode, confirmed);
    EVKArgs::MakeArg(SQLResult(), QStringLiteral("confirmed"), confirmed);
}
