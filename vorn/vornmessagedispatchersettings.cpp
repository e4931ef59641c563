// The settings verbs: all run on the primary thread. Names, values and patterns reach SQL only
// as quoted literals, ids only as parsed integers.

#include "vorn/vornmessagedispatcher.h"

#include "vorn/clientevents.h"
#include "vorn/connection.h"
#include "vorn/peerfiles.h"
#include "vorn/settings.h"
#include "vorn/settingsscript.h"

#include "api/include/vornsettingsfile.h"
#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkerror.h"
#include "evk/evkcommon/evkparsedargs.h"
#include "evk/evkcommon/evkutils.h"

#include <QFile>

#include <algorithm>

namespace {
const QString kNullValue = QStringLiteral("<NULL-VALUE>");
const QString kNotify = QStringLiteral("<notify>");
const QString kConnectionKey = QStringLiteral("connection_key");
const QString kControllerName = QStringLiteral("<controller_name>");
const QString kDumpFile = QStringLiteral("vorn_dump.sql");
// Far above any real dump; a bigger file is refused rather than read whole into the daemon.
const qint64 kMaxSettingsFileBytes = kVornMaxSettingsFileBytes;

// Ids are numbers; anything else reads as 0, the global scope.
qlonglong idOf(const QString& text)
{
    return text.trimmed().toLongLong();
}

// A client pattern as an SQL LIKE pattern with the escape character backslash: "%" and "_" stand
// for themselves, "*" for any run of characters, "?" for one character.
QString likePattern(const QString& pattern)
{
    QString like = pattern;
    like.replace(QLatin1Char('%'), QLatin1String("\\%"));
    like.replace(QLatin1Char('_'), QLatin1String("\\_"));
    like.replace(QLatin1Char('*'), QLatin1Char('%'));
    like.replace(QLatin1Char('?'), QLatin1Char('_'));
    return like;
}

bool isCalibrationPointCount(const QString& value)
{
    const int points = value.toInt();
    return points == 2 || points == 4 || points == 9 || points == 25;
}
}

void VORNMessageDispatcher::GetControllerSetting(const EVKParsedArgs& args)
{
    const QString name = args.NamedScalar(QStringLiteral("name"), false).toLower();
    const qlonglong id = idOf(args.NamedScalar(QStringLiteral("id"), false));
    if (name == kControllerName)
        _SQL() << "select name as value from vorn_controller where id = " << id << Qt::endl;
    else
        _SQL() << "select value from vorn_setting where name = " << Quote(name) << " and id_vorn_controller = " << id << Qt::endl;
    DatabaseRequest(eNoTransaction);
}

void VORNMessageDispatcher::GetSetting(const EVKParsedArgs& args)
{
    const QString name = args.NamedScalar(QStringLiteral("name"), false).toLower();
    const bool isDevice = args.NamedBool(QStringLiteral("is_device"), false);
    const qlonglong id = idOf(args.NamedScalar(QStringLiteral("id"), false));
    if (name == kConnectionKey) {
        _SQL() << "select connection_key as value from vorn_connection where id = " << id << Qt::endl;
        DatabaseRequest(eNoTransaction);
        return;
    }
    if (!isDevice) {
        _SQL() << "select value from vorn_setting where name = " << Quote(name) << " and id_vorn_controller = " << id << Qt::endl;
        DatabaseRequest(eNoTransaction);
        return;
    }
    _SQL() << "select value from vorn_setting where name = " << Quote(name) << " and id_vorn_connection = " << id << Qt::endl;
    if (DatabaseRequest(eNoTransaction) > 0)
        return;
    // The controller type's default; there is no fall-back to the global row.
    _SQL() << "select vorn_setting.value as value from vorn_setting\n"
           << "join vorn_connection on vorn_connection.id = " << id
           << " and vorn_setting.id_vorn_controller = vorn_connection.id_vorn_controller\n"
           << "join vorn_controller on vorn_controller.id = vorn_connection.id_vorn_controller\n"
           << "where vorn_setting.name = " << Quote(name) << Qt::endl;
    DatabaseRequest(eNoTransaction);
}

void VORNMessageDispatcher::SetSetting(const EVKParsedArgs& args)
{
    QString name = args.NamedScalar(QStringLiteral("name"), false).toLower();
    const QString& value = args.NamedScalar(QStringLiteral("value"), false);
    const qlonglong id = idOf(args.NamedScalar(QStringLiteral("id"), false));
    const bool isInt = args.NamedBool(QStringLiteral("is_int"), false);
    const bool isDevice = args.NamedBool(QStringLiteral("is_device"), false);
    name.replace(QLatin1Char('*'), QLatin1Char('%'));

    if (value == kNullValue) {
        DeleteSettings(name, id);
        return;
    }
    // Clients hear of the change first, even when a check below then refuses it.
    ClientEvents::PostConfiguration(_ConfigSettingsChanged);
    if (name == kNotify)
        return;
    theMakeStale = true;
    if (name == kConnectionKey)
        EVKThrow(tr("Read only value"));
    if (name == QLatin1String("monitorsetupmetrics"))
        Connection::RequestAutoconfigure();
    if ((name == QLatin1String("calibration_points") || name == QLatin1String("calibration_points.next"))
        && !isCalibrationPointCount(value))
        EVKThrow(tr("Invalid value; must be 2, 4, 9 or 25"));
    WriteSetting(name, value, id, isInt, isDevice);
}

// The name is a LIKE pattern here ("%" from "*", and "_" matches any one character). Controller
// defaults are never deleted this way.
void VORNMessageDispatcher::DeleteSettings(const QString& pattern, qlonglong id)
{
    if (id != 0)
        _SQL() << "delete from vorn_setting where id_vorn_controller is null and id_vorn_connection = " << id
               << " and name like " << Quote(pattern) << Qt::endl;
    else
        _SQL() << "delete from vorn_setting where id_vorn_controller = 0 and name like " << Quote(pattern) << Qt::endl;
    DatabaseRequest(eNoTransaction);
}

void VORNMessageDispatcher::WriteSetting(const QString& name, const QString& value, qlonglong id, bool isInt,
                                         bool isDevice)
{
    const int intFlag = isInt ? 1 : 0;
    if (id == 0 || isDevice) {
        const QString scope = id == 0 ? QStringLiteral("id_vorn_controller = 0")
                                      : QStringLiteral("id_vorn_connection = %1").arg(id);
        _SQL() << "select 1 as found from vorn_setting where " << scope << " and name = " << Quote(name) << Qt::endl;
        if (DatabaseRequest(eNoTransaction) > 0) {
            _SQL() << "update vorn_setting set value = " << Quote(value) << " where " << scope << " and name = " << Quote(name)
                   << Qt::endl;
        } else if (id == 0) {
            _SQL() << "insert into vorn_setting (name,id_vorn_controller,id_vorn_connection,value,is_int,is_connection_specific) "
                   << "values (" << Quote(name) << ",0,NULL," << Quote(value) << "," << intFlag << "," << (isDevice ? 1 : 0)
                   << ")" << Qt::endl;
        } else {
            _SQL() << "insert into vorn_setting (name,id_vorn_controller,id_vorn_connection,value,is_int,is_connection_specific) "
                   << "values (" << Quote(name) << ",NULL," << id << "," << Quote(value) << "," << intFlag << ",1)" << Qt::endl;
        }
        DatabaseRequest(eNoTransaction);
        return;
    }

    // The controller type of device id: its default then serves every device of the type without
    // a row of its own. A handle without a controller writes nothing.
    _SQL() << "select id_vorn_controller from vorn_connection where id = " << id << Qt::endl;
    bool known = false;
    qlonglong controller = 0;
    if (DatabaseRequest(eNoTransaction) > 0)
        controller = NamedScalarArgFromVector(QStringLiteral("id_vorn_controller")).toLongLong(&known);
    if (!known)
        EVKThrow(tr("Device not found"));
    _SQL() << "delete from vorn_setting where id_vorn_connection = " << id << " and name = " << Quote(name) << Qt::endl;
    DatabaseRequest(eNoTransaction);
    _SQL() << "delete from vorn_setting where id_vorn_controller = " << controller << " and id_vorn_connection is null"
           << " and name = " << Quote(name) << Qt::endl;
    DatabaseRequest(eNoTransaction);
    _SQL() << "insert into vorn_setting (name,id_vorn_controller,id_vorn_connection,value,is_int,is_connection_specific) "
           << "values (" << Quote(name) << "," << controller << ",NULL," << Quote(value) << "," << intFlag << ",0)" << Qt::endl;
    DatabaseRequest(eNoTransaction);
}

namespace {
// The settings that apply to device id (its own, its controller's that it does not override) and
// the global ones for id 0, matching the LIKE pattern.
QString applicableSettings(qlonglong id, qlonglong controller, const QString& like, const char* columns)
{
    return QStringLiteral("select distinct %1 from vorn_setting where name like %2 escape '\\' and (\n"
                          "(id_vorn_connection = %3 and id <> 0)\n"
                          "or (id_vorn_connection is null and id_vorn_controller = %4 and id <> 0\n"
                          "    and name not in (select name from vorn_setting where id_vorn_connection = %3))\n"
                          "or (id_vorn_connection is null and id_vorn_controller is null and id = 0))\n")
        .arg(QLatin1String(columns), EVKSql::Quote(like))
        .arg(id)
        .arg(controller);
}
}

void VORNMessageDispatcher::GetSettings(const EVKParsedArgs& args)
{
    const qlonglong id = idOf(args.NamedScalar(QStringLiteral("id"), false));
    args.NamedScalar(QStringLiteral("include_unused"), false);
    const QString like = likePattern(args.NamedScalar(QStringLiteral("pattern"), false));

    _SQL() << "select coalesce(id_vorn_controller, 0) as controller from vorn_connection where id = " << id << Qt::endl;
    const qlonglong controller = DatabaseRequest(eNoTransaction) > 0
                                     ? NamedScalarArgFromVector(QStringLiteral("controller")).toLongLong()
                                     : 0;
    _SQL() << "select 1 as found from vorn_connection where id = " << id << " and " << Quote(kConnectionKey) << " like "
           << Quote(like) << " escape '\\'" << Qt::endl;
    const bool withKey = DatabaseRequest(eNoTransaction) > 0;

    DatabaseRequest(applicableSettings(id, controller, like, "name"), eNoTransaction);
    std::vector<QString> names;
    EVKArgs::NamedArg(SQLResult(), QStringLiteral("name"), names);
    if (withKey && std::find(names.begin(), names.end(), kConnectionKey) == names.end())
        names.push_back(kConnectionKey);
    std::sort(names.begin(), names.end());
    QStringList list;
    for (const QString& name : names)
        list << name;
    EVKArgs::MakeArg(SQLResult(), QStringLiteral("value"), list.join(QLatin1Char('\n')));
}

void VORNMessageDispatcher::UtilsGet(const EVKParsedArgs& args)
{
    const qlonglong id = idOf(args.NamedScalar(QStringLiteral("id"), false));
    const QString like = likePattern(args.NamedScalar(QStringLiteral("name"), false));
    _SQL() << "select coalesce(id_vorn_controller, 0) as controller from vorn_connection where id = " << id << Qt::endl;
    const qlonglong controller = DatabaseRequest(eNoTransaction) > 0
                                     ? NamedScalarArgFromVector(QStringLiteral("controller")).toLongLong()
                                     : 0;
    // The union drops repeated name and value pairs.
    _SQL() << applicableSettings(id, controller, like, "name, value") << "union\n"
           << "select " << Quote(kConnectionKey) << " as name, connection_key as value from vorn_connection where id = " << id
           << " and " << Quote(kConnectionKey) << " like " << Quote(like) << " escape '\\'\n"
           << "order by name" << Qt::endl;
    DatabaseRequest(eNoTransaction);
}

void VORNMessageDispatcher::GetHelp(const EVKParsedArgs& args)
{
    const QString& name = args.NamedScalar(QStringLiteral("name"), false);
    _SQL() << "select help_text from vorn_setting where name = " << Quote(name) << " limit 1" << Qt::endl;
    if (DatabaseRequest(eNoTransaction) == 0)
        EVKThrow(tr("Not found"));
}

void VORNMessageDispatcher::DumpSettings(const EVKParsedArgs& args)
{
    const QString path = GetPassedFile(args, kDumpFile);
    // The tables are read before the file is truncated, so a failed read leaves an earlier dump.
    const QByteArray text = SettingsScript::Dump(*this).toUtf8();
    QFile file;
    OpenCallerFile(path, PeerFiles::Write, file);
    if (file.write(text) != text.size() || !file.flush())
        EVKThrow(QStringLiteral("Unable to write file %1").arg(path));
}

// Nothing is broadcast and no cache is marked stale: a load takes effect with the next change.
void VORNMessageDispatcher::LoadSettings(const EVKParsedArgs& args)
{
    const QString path = GetPassedFile(args, kDumpFile);
    QFile file;
    OpenCallerFile(path, PeerFiles::Read, file);
    const QByteArray bytes = file.read(kMaxSettingsFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        EVKThrow(QStringLiteral("Unable to read file %1").arg(path));
    if (bytes.size() > kMaxSettingsFileBytes)
        EVKThrow(QStringLiteral("File too large: %1").arg(path));
    SettingsScript::Run(*this, SettingsScript::Statements(SettingsScript::Decode(bytes)));
}
