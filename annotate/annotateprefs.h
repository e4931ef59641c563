#pragma once

// The annotation tool's preferences: global driver settings (device 0) with a type that decides
// their stored text, a table of defaults, per-palette keys and the list of open palettes. Nothing
// is cached; an unreachable driver makes every read give its default.

#include <QColor>
#include <QPoint>
#include <QSet>
#include <QString>
#include <QVariant>

namespace vornannotate {

enum PrefType {
    PrefTypeInt = 0,
    PrefTypeBool = 1,
    PrefTypeColor = 2,
    PrefTypePoint = 3,
    PrefTypeDouble = 4, // stored as trunc(value × 65536)
    PrefTypeString = 5, // read only
};

QVariant prefGetSetting(const QString& key, PrefType type);
QVariant prefGetSetting(const QString& key, const QVariant& defaultValue, PrefType type);
void prefSetSetting(const QString& key, const QVariant& value, PrefType type);
QVariant prefPaletteGetSetting(unsigned id, const QString& key, PrefType type);
void prefPaletteSetSetting(unsigned id, const QString& key, const QVariant& value, PrefType type);
// "<key>_<id>".
QString palettePrefLabel(unsigned id, const QString& key);
QSet<unsigned> prefGetOpenPaletteIds();
void prefSetOpenPaletteIds(const QSet<unsigned>& ids);
// The table's default; an invalid value, with a warning, for a key it lacks.
QVariant defaultValueForPrefLabel(const QString& key);

// Typed readers of a device's setting (0: global); the default when it cannot be read or is empty.
int getIntegerPreference(const QString& key, int defaultValue, unsigned char device = 0);
bool getBooleanPreference(const QString& key, bool defaultValue, unsigned char device = 0);
QString getStringPreference(const QString& key, const QString& defaultValue, unsigned char device = 0);
QColor getColorPreference(const QString& key, const QColor& defaultValue, unsigned char device = 0);
QPoint getPointPreference(const QString& key, const QPoint& defaultValue, unsigned char device = 0);

} // namespace vornannotate
