#include "benchsetup.h"

#include "evk/evkcommon/evkerror.h"
#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evksql.h"
#include "evk/evkcommon/evkstart.h"

#include <QDir>
#include <QFile>

#include <cstdio>

void StartBenchFramework(const QString& root, const QString& application)
{
    qputenv("VORN_ROOT", QFile::encodeName(root));
    QDir().mkpath(root + QStringLiteral("/Library/Preferences/vorn"));
    EVKSetUseAllUsers(true);
    EVKSetProgramName(QStringLiteral("vornbench"));
    EVKSetIniName(QStringLiteral("vorn"));
    EVKSetDataFolder(QStringLiteral("vorn"), QString());
    EVKInit(application, QStringLiteral("06_00"));
}

bool StartBenchWithSettings(const QString& root, const QString& settingRows)
{
    StartBenchFramework(root, QStringLiteral("463"));
    EVKSql::InitDbms(false);
    EVKSql sql(EVKNODE(0, QString()));
    try {
        sql.DatabaseRequest(QStringLiteral("create table vorn_setting (id INTEGER PRIMARY KEY, name TEXT NOT NULL, value TEXT "
                                           "NOT NULL DEFAULT '', id_vorn_controller INTEGER, id_vorn_connection INTEGER, "
                                           "is_int INTEGER NOT NULL DEFAULT 0, is_connection_specific INTEGER NOT NULL DEFAULT 0, "
                                           "help_text TEXT NOT NULL DEFAULT '')"),
                            EVKSql::eNoTransaction);
        sql.DatabaseRequest(QStringLiteral("create table vorn_connection (id INTEGER PRIMARY KEY, id_vorn_controller INTEGER, "
                                           "connection_key TEXT NOT NULL DEFAULT '')"),
                            EVKSql::eNoTransaction);
        sql.DatabaseRequest(QStringLiteral("insert into vorn_setting (name, value, id_vorn_controller) values ") + settingRows,
                            EVKSql::eNoTransaction);
    } catch (const EVKError& error) {
        std::fprintf(stderr, "database: %s\n", qPrintable(QString(error)));
        return false;
    }
    return true;
}
