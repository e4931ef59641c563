#include "evk/evkcommon/evkdatastore.h"

#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evkplatform.h"
#include "platform/pathmapper.h"

#include <QSettings>

QString ConcatNativePath(const QString& folder, const QString& name)
{
    QString path = folder;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        path += QLatin1Char('/');
    return path + name;
}

QString EVKDataRoot()
{
    if (EVKGetDataFolder() != QLatin1String("evkupdate")) {
        PathMapper::useMappedSystemSettings();
        QSettings system(QSettings::SystemScope, QStringLiteral("dorvik"), QStringLiteral("evk"));
        // Values set by an administrator are host paths already and are used as they stand.
        for (const QString& key : {QStringLiteral("dataroot"), _EVKGetProgramNameBase() + QStringLiteral("/dataroot")}) {
            const QString value = system.value(key).toString();
            if (!value.isEmpty())
                return value;
        }
    }
    if (EVKGetUseAllUsers())
        return PathMapper::map(EVKExpandEnvironmentStrings(QStringLiteral("/Library/Preferences/")));
    // Per-user folders follow $HOME.
    return EVKExpandEnvironmentStrings(QStringLiteral("%HOME%/Library/Preferences"));
}

QString EVKDataStore()
{
    return ConcatNativePath(EVKDataRoot(), EVKGetDataFolder());
}
