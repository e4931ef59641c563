#include "appkit/driver/driverhelpers.h"

#include "platform/useridentity.h"
#include "vornapi.h"
#include "vornapiinternal.h"

#include <QDebug>
#include <QDir>
#include <QRegularExpression>
#include <QStringList>

QString HXPerUserProgramName(const char* name)
{
    return QStringLiteral("%1_%2").arg(QString::fromUtf8(name)).arg(UserIdentity::instance().currentUid());
}

bool HXCheckVORNVersionCompatibility(const QString& apiVersion)
{
    const QStringList parts = apiVersion.split(QRegularExpression(QStringLiteral("\\D")), Qt::SkipEmptyParts);
    if (parts.size() < 3) {
        qDebug() << "Warning: cannot determine if this version of VORN Gestures is compatible with the installed "
                    "version of the VORN.";
        return true;
    }
    QString joined;
    for (int i = 0; i < 3; ++i)
        joined += parts.at(i).rightJustified(5, QLatin1Char('0'));
    bool ok = false;
    const qulonglong number = joined.toULongLong(&ok);
    // A text beyond 64 bits is no version the library gives.
    return ok && number > 59999999999ULL;
}

bool vornGetSetting(unsigned char device, const char* key, QString& value)
{
    return vornGetSetting(device, QString::fromUtf8(key), value);
}

bool vornGetSetting(unsigned char device, const QString& key, QString& value)
{
    // The Qt-text call hands the value over whole and as UTF-8: a long list or a non-ASCII name
    // is neither cut at a buffer's end nor read back one Latin-1 character per byte.
    value = HXApiGetSetting(device, key);
    if (!value.isEmpty())
        return true;
    // An empty text is either an empty value or none at all; only the C call tells them apart.
    char buffer[1] = {};
    return HXApiGetSetting(device, key.toUtf8().constData(), buffer, int(sizeof buffer)) != 0;
}

bool vornGetSettingAsInt(unsigned char device, const QString& key, int* value)
{
    return HXApiGetSettingAsInt(device, key.toUtf8().constData(), value) != 0;
}

bool vornSetSetting(unsigned char device, const char* key, const QString& value)
{
    return HXApiSetSetting(device, key, value.toUtf8().constData(), 1) != 0;
}

bool vornSetSetting(unsigned char device, const QString& key, const QString& value)
{
    return vornSetSetting(device, key.toUtf8().constData(), value);
}

bool vornSetSettingAsInt(unsigned char device, const char* key, int value)
{
    return HXApiSetSettingFromInt(device, key, value, 1) != 0;
}

bool vornSetSettingAsInt(unsigned char device, const QString& key, int value)
{
    return vornSetSettingAsInt(device, key.toUtf8().constData(), value);
}

QString joinPaths(const QString& base, const QStringList& parts)
{
    if (parts.isEmpty())
        return base;
    return joinPaths(QDir(base).filePath(parts.first()), parts.mid(1));
}

void vornSetMousePortForEveryDevice(bool enabled)
{
    for (int index = 0;; ++index) {
        const unsigned char device = HXApiGetRelativeDevice(index);
        if (device == 0)
            break;
        HXApiMousePortInterfaceEnable(device, enabled ? 1 : 0);
    }
}
