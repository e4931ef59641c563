// Users and the server side of the login: the login command with its change-password mode, the
// user list, one user, adding and modifying users, and the rights checks of other commands.
//
// A session's user is the evk_user row its login was checked against; the dispatch thread keeps
// its id for the session, and every rights check reads it there. A "_user_id_" that a request
// carries names nobody. Password digests reach SQL only as bound values, so the SQL log never
// shows them.

#include "evk/evkcommon/messagedispatcher.h"

#include "evk/evkcomms/evkdispatchthread.h"
#include "evk/evkcomms/peerfilerights.h"
#include "evk/evkcomms/serversocket.h"
#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evkparsedargs.h"
#include "evk/evkcommon/evksettings.h"
#include "evk/evkcommon/evkutils.h"
#include "evk/server/passworddigest.h"
#include "evk/server/sqlvalues.h"

#include "platform/useridentity.h"

#include <QHostInfo>

namespace {
const char* const kLoginSource = "server/logincmd";
const char* const kListUserSource = "server/listusercmd";
const char* const kUpdateUserSource = "server/updateusercmd";
const char* const kRightsSource = "evkcommon/messagedispatcher";
const char* const kNotChanged = "notchanged";

[[noreturn]] void fail(const char* message, const char* source)
{
    _EVKThrow(QString::fromUtf8(::tr(message)), source, __LINE__);
}

const char* const kSecuredQuery = "select 1 from evk_user where user_id >= 4 and admin = 'y' and enabled = 'y'";

// Whether samName ("OSX\\<login name>") is the account owning the peer's end of the connection.
bool isPeersOwnAccount(const EVKNODE& node, const QString& samName)
{
    const int uid = ServerSocket::PeerUid(node);
    if (uid == PeerFileRights::kUnidentified)
        return false;
    const QString name = UserIdentity::instance().userName(uint(uid));
    return !name.isEmpty() && samName == QStringLiteral("OSX\\") + name;
}
}

void MessageDispatcher::LoginCmd()
{
    const QString mode = theArgs.NamedScalar(QStringLiteral("mode"), false);
    if (mode == QLatin1String("login"))
        Login();
    else if (mode == QLatin1String("changepassword"))
        ChangePassword();
    Reply(QStringLiteral("dbname"), theDBName);
    Reply(QStringLiteral("servername"),
          EVKSettings::GetSetting(QStringLiteral("evk"), QStringLiteral("servername"), QHostInfo::localHostName()));
}

// Nothing changes before the user, the password and the local account's address have passed.
void MessageDispatcher::Login()
{
    const QString userName = theArgs.NamedScalar(QStringLiteral("username"), false);
    const QString hostName = theArgs.NamedScalar(QStringLiteral("_host_name_"), false);
    const QString buildNumber = theArgs.NamedScalar(QStringLiteral("build_number"), false);
    const QString samName = theArgs.NamedScalar(QStringLiteral("usersamname"), false);
    const QString password = theArgs.NamedScalar(QStringLiteral("password"), false);

    // The operating-system account name first, then the login name. An account that is not
    // enabled may not be used, so it logs in as little as one that does not exist.
    int found = 0;
    if (!samName.isEmpty()) {
        MakeSQLQ(QStringLiteral("select user_id, name, password, sam_name from evk_user where sam_name = "), samName);
        MakeSQLL(QStringLiteral("and enabled = 'y' order by user_id limit 1"));
        found = DatabaseRequest(eNoTransaction);
    }
    if (found == 0) {
        MakeSQLQ(QStringLiteral("select user_id, name, password, sam_name from evk_user where name = "), userName);
        MakeSQLL(QStringLiteral("and enabled = 'y' order by user_id limit 1"));
        found = DatabaseRequest(eNoTransaction);
    }
    if (found == 0)
        fail("User not found", kLoginSource);
    const QString userId = NamedScalarArgFromVector(QStringLiteral("user_id"));
    const QString accountName = NamedScalarArgFromVector(QStringLiteral("name"));
    const QString stored = NamedScalarArgFromVector(QStringLiteral("password"));
    const QString accountSamName = NamedScalarArgFromVector(QStringLiteral("sam_name"));
    ClearResult();
    if (stored.isEmpty() || stored != EVKPasswordDigest(password, true))
        fail("Incorrect password", kLoginSource);
    // Every client knows the automatic login's password: it admits only the operating-system
    // account that the user row names, asking for itself.
    if (password == EVKAutoLoginPassword(QStringLiteral("<WINDOWS>")) && !isPeersOwnAccount(theNode, accountSamName))
        fail("Incorrect password", kLoginSource);

    theArgs.NamedScalar(QStringLiteral("clienttime"), false);
    const bool local = userName == QLatin1String("local") || accountName == QLatin1String("local");
    if (local && thePeerAddress != QLatin1String("127.0.0.1"))
        fail("User local may not access this system", kLoginSource);

    if (theDispatchThread)
        theDispatchThread->SetPassword(GetSpecialisedLoginInfo(thePeerAddress));

    // The user's row for the client's session properties; never its password.
    MakeSQLL(QStringLiteral("select user_id, name, full_name, permit_reports,"));
    MakeSQLL(QStringLiteral("julianday(password_expires) - julianday(date('NOW')) as daysleft"));
    MakeSQLL(QStringLiteral("from evk_user where user_id ="), SqlInteger(userId));
    DatabaseRequest(eNoTransaction);
    const QString permitReports = NamedScalarArgFromVector(QStringLiteral("permit_reports"));
    Reply(QStringLiteral("tzoffsetmins"), QStringLiteral("0"));
    Reply(QStringLiteral("permit_reports"), permitReports);

    PushResult();
    const int administrators = DatabaseRequest(
        QStringLiteral("select 1 from evk_user where admin = 'y' and evk_user.user_id >= 4  and enabled = 'y' limit 1"),
        eNoTransaction);
    if (administrators == 0) {
        DatabaseRequest(QStringLiteral("select 'y' as admin"), eNoTransaction);
        Reply(QStringLiteral("unsecured"), QStringLiteral("y"));
    }
    PopResultConcatenate();

    ServerSocket::RecordConnection(theNode, userName, hostName, _EVKGetProgramNameBase(), buildNumber);
    if (theDispatchThread)
        theDispatchThread->SetLoggedInUserId(userId);
}

namespace {
// password_expiration_days of the settings row; "Internal error" without the row.
unsigned expirationDays(EVKSql& sql, const char* source)
{
    if (sql.DatabaseRequest(QStringLiteral("select password_expiration_days from evk_settings where ooak = \"ooak\""),
                            EVKSql::eNoTransaction)
        == 0)
        fail("Internal error", source);
    bool ok = false;
    const unsigned days = sql.NamedScalarArgFromVector(QStringLiteral("password_expiration_days")).toUInt(&ok, 10);
    return ok ? days : 0;
}

QString expiryIn(unsigned days)
{
    return QStringLiteral("date('NOW','+%1 day')").arg(days);
}
}

void MessageDispatcher::ChangePassword()
{
    const unsigned days = expirationDays(*this, kLoginSource);
    const QString userId = theArgs.NamedScalar(QStringLiteral("userdbid"), false);
    const QString oldDigest = EVKPasswordDigest(theArgs.NamedScalar(QStringLiteral("oldpassword"), false), true);
    MakeSQLL(QStringLiteral("select rowid, name, full_name, password, admin, enabled,"));
    MakeSQLL(QStringLiteral("julianday(password_expires) - julianday(date('NOW')) as daysleft"));
    MakeSQLL(QStringLiteral("from evk_user where rowid ="), SqlInteger(userId));
    if (DatabaseRequest(eNoTransaction) == 0)
        fail("User not found", kLoginSource);
    const QString stored = NamedScalarArgFromVector(QStringLiteral("password"));
    ClearResult();
    if (stored != oldDigest)
        fail("Incorrect password", kLoginSource);

    const QString newDigest = EVKPasswordDigest(theArgs.NamedScalar(QStringLiteral("newpassword"), false), true);
    MakeSQLUpdate(QStringLiteral("evk_user"), QStringLiteral("rowid = ") + SqlInteger(userId));
    MakeSQLUpdateL(QStringLiteral("password"), QStringLiteral(":password"));
    MakeSQLUpdateL(QStringLiteral("password_expires"), expiryIn(days));
    MakeSQLUpdateEnd();
    DatabaseRequest(eNoTransaction, {{QStringLiteral(":password"), newDigest}});
}

void MessageDispatcher::ListUserCmd()
{
    AuthoriseCommand(true);
    const QString rowid = theArgs.NamedScalar(QStringLiteral("rowid"), false);
    MakeSQLL(QStringLiteral("select rowid,name,full_name,admin,enabled,"
                            "julianday(password_expires) - julianday(date('NOW')) as daysleft from evk_user"));
    MakeSQLQ(QStringLiteral("where rowid = "), rowid);
    if (DatabaseRequest(eNoTransaction) == 0)
        fail("User not found", kListUserSource);
}

void MessageDispatcher::ListUsersCmd()
{
    AuthoriseCommand(true);
    DatabaseRequest(QStringLiteral("select rowid,name, full_name, admin, enabled from evk_user"), eNoTransaction);
}

void MessageDispatcher::UpdateUserCmd()
{
    AuthoriseCommand(true);
    const QString mode = theArgs.NamedScalar(QStringLiteral("mode"), false);
    for (const char* name : {"rowid", "name", "full_name", "password", "admin", "enabled"})
        theArgs.NamedScalar(QString::fromLatin1(name), false);
    const bool mustChange = theArgs.NamedBool(QStringLiteral("mustchangepassword"), false);
    QString password = theArgs.NamedScalar(QStringLiteral("password"), false);
    if (password != QLatin1String(kNotChanged))
        password = EVKPasswordDigest(password, false);

    if (mode == QLatin1String("add"))
        AddUser(password, mustChange);
    else if (mode == QLatin1String("modify"))
        ModifyUser(password, mustChange);
    else
        fail("Internal error", kUpdateUserSource); // "register" among them
}

void MessageDispatcher::AddUser(const QString& password, bool mustChange)
{
    const unsigned days = expirationDays(*this, kUpdateUserSource);
    const QString name = theArgs.NamedScalar(QStringLiteral("name"), false);
    MakeSQLQ(QStringLiteral("select 1 from evk_user where name = "), name);
    if (DatabaseRequest(eNoTransaction) > 0)
        _EVKThrow(QString::fromUtf8(::tr("User %1 already exists")).arg(name), kUpdateUserSource, __LINE__);

    EVKSql::Bindings bound;
    MakeSQLInsert(QStringLiteral("evk_user"));
    MakeSQLInsertQ(QStringLiteral("name"), name);
    MakeSQLInsertQ(QStringLiteral("full_name"), theArgs.NamedScalar(QStringLiteral("full_name"), false));
    MakeSQLInsertQ(QStringLiteral("admin"), theArgs.NamedScalar(QStringLiteral("admin"), false));
    MakeSQLInsertQ(QStringLiteral("enabled"), theArgs.NamedScalar(QStringLiteral("enabled"), false));
    if (password != QLatin1String(kNotChanged)) {
        MakeSQLInsertL(QStringLiteral("password"), QStringLiteral(":password"));
        bound.push_back({QStringLiteral(":password"), password});
    }
    MakeSQLInsertL(QStringLiteral("password_expires"), mustChange ? QStringLiteral("date('NOW')") : expiryIn(days));
    MakeSQLInsertEnd();
    DatabaseRequest(eNoTransaction, bound);
}

void MessageDispatcher::ModifyUser(const QString& password, bool mustChange)
{
    EVKSql::Bindings bound;
    MakeSQLUpdate(QStringLiteral("evk_user"),
                  QStringLiteral("rowid = ") + SqlInteger(theArgs.NamedScalar(QStringLiteral("rowid"), false)));
    MakeSQLUpdateQ(QStringLiteral("name"), theArgs.NamedScalar(QStringLiteral("name"), false));
    MakeSQLUpdateQ(QStringLiteral("full_name"), theArgs.NamedScalar(QStringLiteral("full_name"), false));
    MakeSQLUpdateQ(QStringLiteral("admin"), theArgs.NamedScalar(QStringLiteral("admin"), false));
    MakeSQLUpdateQ(QStringLiteral("enabled"), theArgs.NamedScalar(QStringLiteral("enabled"), false));
    if (password != QLatin1String(kNotChanged)) {
        MakeSQLUpdateL(QStringLiteral("password"), QStringLiteral(":password"));
        bound.push_back({QStringLiteral(":password"), password});
    }
    if (mustChange)
        MakeSQLUpdateL(QStringLiteral("password_expires"), QStringLiteral("date('NOW')"));
    MakeSQLUpdateEnd();
    DatabaseRequest(eNoTransaction, bound);
}

void MessageDispatcher::AuthoriseCommand(bool administrator)
{
    if (FromOwnServer())
        return;
    const QString userId = SessionUserId();
    if (userId.isEmpty())
        fail("Not authorised", kRightsSource);
    MakeSQLL(QStringLiteral("select admin from evk_user where rowid ="), SqlInteger(userId));
    MakeSQLL(QStringLiteral("and enabled = 'y'"));
    if (DatabaseRequest(eNoTransaction) == 0)
        fail("User not found", kRightsSource);
    const QString admin = NamedScalarArgFromVector(QStringLiteral("admin"));
    ClearResult();
    if (!administrator || admin.toLower() == QLatin1String("y"))
        return;
    // Without a securing administrator every enabled user counts as one.
    const int secured = DatabaseRequest(QString::fromLatin1(kSecuredQuery), eNoTransaction);
    ClearResult();
    if (secured > 0)
        fail("Not authorised", kRightsSource);
}

bool MessageDispatcher::IsAdmin()
{
    const QString userId = SessionUserId();
    PushResult();
    if (userId.isEmpty())
        fail("User not found", kRightsSource);
    MakeSQLL(QStringLiteral("select admin, name from evk_user where rowid ="), SqlInteger(userId));
    if (DatabaseRequest(eNoTransaction) == 0)
        fail("User not found", kRightsSource);
    const bool admin = NamedScalarArgFromVector(QStringLiteral("admin")).toLower() == QLatin1String("y");
    PopResult();
    return admin;
}
