/*
 * Answers a setting from three layers: the overrides held in memory, then the driver's stored
 * text, then a fixed table of defaults. getPref walks them in that order and converts what the
 * last two give to the requested type, while setPref writes to the driver alone and leaves the
 * overrides as they are. A mutex guards the override map, because threads share it; it is not held
 * during driver calls.
 */
#include "vorn-tuio/tuioprefs.h"

#include "appkit/driver/driverhelpers.h"

#include <QDebug>
#include <QMap>
#include <QMutex>
#include <QStringList>

namespace vorntuio {

const char* const kTuioHost = "tuio host";
const char* const kTuioPort = "tuio port";
const char* const kTuioServerEnabled = "tuio server enabled";
const char* const kTuioOwnHosts = "tuio displays have own host";
const char* const kTuioDivideX = "tuio divide x axis";
const char* const kTuioVornRate = "tuio send packets at vorn rate";
const char* const kTuioMouseEmulation = "tuio mouse emulation";
const char* const kTuioNoMouseApps = "tuio apps without mouse emulation";
const char* const kTuioHideCursor = "tuio hide cursor";
const char* const kTuioShowIcon = "tuio show icon";

namespace {
const QMap<QString, QVariant>& defaults()
{
    static const QMap<QString, QVariant> table{
        {kTuioHost, QStringLiteral("127.0.0.1")},
        {kTuioPort, 3333},
        {kTuioServerEnabled, true},
        {kTuioOwnHosts, false},
        {kTuioDivideX, false},
        {kTuioVornRate, false},
        {kTuioMouseEmulation, true},
        {kTuioNoMouseApps, QStringList()},
        {kTuioHideCursor, false},
        {kTuioShowIcon, true},
    };
    return table;
}

struct Overrides
{
    QMutex mutex;
    QMap<QString, QVariant> values;
};

Overrides& overrides()
{
    static Overrides theOverrides;
    return theOverrides;
}

// Treats empty text as nothing stored, so callers fall back to the default. The device is narrowed
// to the driver's unsigned char, so it must lie in 0..255.
bool readText(const char* key, uint device, QString& text)
{
    return vornGetSetting(static_cast<unsigned char>(device), key, text) && !text.isEmpty();
}
}

void setPrefOverride(const char* key, const QVariant& value)
{
    QMutexLocker lock(&overrides().mutex);
    overrides().values.insert(QString::fromLatin1(key), value);
}

bool hasPrefOverride(const char* key)
{
    QMutexLocker lock(&overrides().mutex);
    return overrides().values.contains(QString::fromLatin1(key));
}

void clearPrefOverrides()
{
    QMutexLocker lock(&overrides().mutex);
    overrides().values.clear();
}

bool getBoolSetting(const QString& key, bool defaultValue, uint device)
{
    QString text;
    if (!vornGetSetting(static_cast<unsigned char>(device), key, text) || text.isEmpty())
        return defaultValue;
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    int value = 0;
    if (!vornGetSettingAsInt(static_cast<unsigned char>(device), key, &value))
        return defaultValue;
    return value != 0;
}

QVariant getPref(const char* key, uint type, uint device)
{
    {
        // The value is copied out under the lock and keeps the type it was set with: a port
        // override stays an int even when a string is asked for.
        QMutexLocker lock(&overrides().mutex);
        const auto found = overrides().values.constFind(QString::fromLatin1(key));
        if (found != overrides().values.constEnd())
            return found.value();
    }
    const QVariant fallback = defaults().value(QString::fromLatin1(key));
    QString text;
    switch (type) {
    case PrefTypeString:
        return readText(key, device, text) ? text : fallback.toString();
    case PrefTypeBool:
        return getBoolSetting(QString::fromLatin1(key), fallback.toBool(), device);
    case PrefTypeInt: {
        int value = 0;
        // The text is read first only to tell an empty setting from a number; a stored 0 is
        // returned, not replaced by the default.
        if (readText(key, device, text) &&
            vornGetSettingAsInt(static_cast<unsigned char>(device), QString::fromLatin1(key), &value))
            return value;
        return fallback.toInt();
    }
    case PrefTypeList:
        // Empty items vanish: "A//B" gives A and B, and a lone "/" gives an empty list, not the
        // default.
        if (readText(key, device, text))
            return text.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        return fallback.toStringList();
    default:
        qDebug() << "Warning: getting unknown pref type" << type << "for key" << key;
        return QVariant();
    }
}

// While the key has an override, getPref keeps returning that and not the value written here.
void setPref(const char* key, const QVariant& value, uint type, uint device)
{
    const unsigned char handle = static_cast<unsigned char>(device);
    switch (type) {
    case PrefTypeString:
        vornSetSetting(handle, key, value.toString());
        break;
    case PrefTypeBool:
        vornSetSettingAsInt(handle, key, value.toBool() ? 1 : 0);
        break;
    case PrefTypeInt:
        vornSetSettingAsInt(handle, key, value.toInt());
        break;
    case PrefTypeList:
        // An item must not contain a slash, or it reads back as two. An empty list is stored as
        // empty text, which getPref answers with the default.
        vornSetSetting(handle, key, value.toStringList().join(QLatin1Char('/')));
        break;
    default:
        qDebug() << "Warning: setting unknown pref type" << type << "for key" << key;
        break;
    }
}

bool isApiOnlyMode()
{
    // Goes to the driver without getPref, so an override has no effect here.
    return getBoolSetting(QStringLiteral("APIonly"), false, 0) || getBoolSetting(QStringLiteral("TEAPIonly"), false, 0);
}

} // namespace vorntuio
