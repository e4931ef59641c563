#include "vorn-gestures/services/preferencecache.h"

#include "appkit/driver/driverhelpers.h"

#include <QHash>
#include <QRecursiveMutex>
#include <QVariant>
#include <QtDebug>

namespace {
constexpr unsigned char kGlobalSettings = 0;

struct Cache
{
    QRecursiveMutex mutex;
    QHash<QString, QVariant> values;
};

Cache& cache()
{
    static Cache theCache;
    return theCache;
}

// The cached value of name, or reads it with decide(storedText) and caches what that gives.
template <class Decide>
QVariant cachedRead(const QString& name, Decide decide)
{
    Cache& all = cache();
    QMutexLocker lock(&all.mutex);
    const auto found = all.values.constFind(name);
    if (found != all.values.constEnd())
        return found.value();
    QString text;
    const bool read = vornGetSetting(kGlobalSettings, name, text) && !text.isEmpty();
    const QVariant value = decide(read, text);
    all.values.insert(name, value);
    return value;
}

template <class Write>
bool cachedWrite(const QString& name, const QVariant& value, Write write)
{
    Cache& all = cache();
    QMutexLocker lock(&all.mutex);
    if (!write()) {
        // Caching a value the driver never stored would hide the refusal until the next reload.
        all.values.remove(name);
        qWarning() << "Warning: the driver refused the setting" << name << "value" << value.toString();
        return false;
    }
    all.values.insert(name, value);
    return true;
}

bool readInteger(const QString& name, int* value)
{
    return vornGetSettingAsInt(kGlobalSettings, name, value);
}
}

int getIntegerPreference(const QString& name, int defaultValue)
{
    return cachedRead(name, [&](bool read, const QString&) {
               int value = 0;
               return QVariant(read && readInteger(name, &value) ? value : defaultValue);
           })
        .toInt();
}

QString getStringPreference(const QString& name, const QString& defaultValue)
{
    return cachedRead(name, [&](bool read, const QString& text) { return QVariant(read ? text : defaultValue); })
        .toString();
}

bool getBooleanPreference(const QString& name, bool defaultValue)
{
    return cachedRead(name, [&](bool read, const QString& text) {
               if (!read)
                   return QVariant(defaultValue);
               if (text == QLatin1String("true"))
                   return QVariant(true);
               if (text == QLatin1String("false"))
                   return QVariant(false);
               int value = 0;
               return QVariant(readInteger(name, &value) ? value != 0 : defaultValue);
           })
        .toBool();
}

bool setIntegerPreference(const QString& name, int value)
{
    return cachedWrite(name, value, [&] { return vornSetSettingAsInt(kGlobalSettings, name, value); });
}

bool setStringPreference(const QString& name, const QString& value)
{
    return cachedWrite(name, value, [&] { return vornSetSetting(kGlobalSettings, name, value); });
}

bool setBooleanPreference(const QString& name, bool value)
{
    return cachedWrite(name, value, [&] { return vornSetSettingAsInt(kGlobalSettings, name, value ? 1 : 0); });
}

void clearCaches()
{
    Cache& all = cache();
    QMutexLocker lock(&all.mutex);
    all.values.clear();
}
