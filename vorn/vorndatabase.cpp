#include "vorn/vorndatabase.h"

#include "evk/evkcommon/evkdatastore.h"
#include "evk/evkcommon/evkerror.h"
#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evkinitdatabase.h"
#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/evkplatform.h"
#include "evk/evkcommon/evksettings.h"
#include "platform/pathmapper.h"

#include <QCoreApplication>

#include <memory>

const QString kVORNBootstrapFolder = QStringLiteral("/Library/Application Support/VORN/bootstrap/");

QString VORNDatabasePath()
{
    const QString folder = ConcatNativePath(EVKDataStore(), QStringLiteral("db"));
    const QString name = EVKSettings::GetSetting(QStringLiteral("sql"), QStringLiteral("dbname"),
                                                 _EVKGetProgramNameBase() + QStringLiteral(".db"));
    return ConcatNativePath(folder, name);
}

bool UpdateDatabase(int argc, char** argv)
{
    std::unique_ptr<QCoreApplication> app;
    if (!QCoreApplication::instance())
        app.reset(new QCoreApplication(argc, argv));
    const QString bootstrap = PathMapper::map(EVKExpandEnvironmentStrings(kVORNBootstrapFolder));
    try {
        EVKInitDatabase(QStringLiteral("vorn"), bootstrap, false, QStringLiteral("server"), EVKInstalledBuildLevel());
        return true;
    } catch (const EVKError& error) {
        EVKLog(EVKLog::Err) << "Failed updating database: " << QString(error);
    } catch (int) {
        // The script passes logged their own failure.
    }
    return false;
}
