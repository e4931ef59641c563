#include "vorn/vorndatabase.h"

#include "evk/evkcommon/evkdatastore.h"
#include "evk/evkcommon/evkerror.h"
#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evkinitdatabase.h"
#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/evkplatform.h"
#include "evk/evkcommon/evksettings.h"
#include "evk/evkcommon/evksql.h"
#include "platform/pathmapper.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <memory>

const QString kVORNBootstrapFolder = QStringLiteral("/Library/Application Support/VORN/bootstrap/");

namespace {
// A window-less application object for the time of a database step, when the process has none.
std::unique_ptr<QCoreApplication> temporaryApplication(int& argc, char** argv)
{
    std::unique_ptr<QCoreApplication> app;
    if (!QCoreApplication::instance())
        app.reset(new QCoreApplication(argc, argv));
    return app;
}

// The file SQLite made and those it keeps beside it.
void removeDatabaseFiles(const QString& path)
{
    for (const QString& suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(path + suffix);
}

// One line in the log and on standard error.
void reportFailure(const QString& database, const QString& bootstrap, const QString& reason)
{
    const QString line = QStringLiteral("Failed updating database %1 from %2: %3").arg(database, bootstrap, reason);
    EVKLog(EVKLog::Err) << line;
    std::fprintf(stderr, "vorn: %s\n", line.toLocal8Bit().constData());
}
}

QString VORNDatabasePath()
{
    const QString folder = ConcatNativePath(EVKDataStore(), QStringLiteral("db"));
    const QString name = EVKSettings::GetSetting(QStringLiteral("sql"), QStringLiteral("dbname"),
                                                 _EVKGetProgramNameBase() + QStringLiteral(".db"));
    return ConcatNativePath(folder, name);
}

bool VORNDatabaseInitialised(int argc, char** argv)
{
    const auto app = temporaryApplication(argc, argv);
    return EVKDatabaseHasSchema(VORNDatabasePath());
}

bool UpdateDatabase(int argc, char** argv)
{
    const auto app = temporaryApplication(argc, argv);
    const QString database = VORNDatabasePath();
    const bool existed = QFile::exists(database);
    const QString bootstrap = PathMapper::map(EVKExpandEnvironmentStrings(kVORNBootstrapFolder));
    QString reason;
    try {
        // The daemon's tables come from its own scripts: without them it has nothing to serve.
        EVKRequireSchemaFolder(bootstrap, QStringLiteral("vorn"));
        EVKInitDatabase(QStringLiteral("vorn"), bootstrap, false, QStringLiteral("server"), EVKInstalledBuildLevel());
        return true;
    } catch (int) {
        reason = QStringLiteral("a schema script failed");
    } catch (...) {
        reason = EVKCurrentExceptionText();
    }
    reportFailure(database, bootstrap, reason);
    // A database this start made stays only when it is whole: the next start makes it again.
    EVKSql::TerminateDbms(true);
    if (!existed)
        removeDatabaseFiles(database);
    return false;
}
