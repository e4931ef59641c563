/*
 * Stores the preferences as text in the driver's settings and converts them on the way in and out.
 * The typed readers go through settingText, which turns a failed read into empty text, and they
 * answer empty text with the caller's default. prefGetSetting picks the reader by type, taking the
 * default from its caller or from the table; prefSetSetting goes the other way and writes to
 * device 0. The palette variants build a key with the id appended and pass it to the same two
 * functions.
 */
#include "annotate/annotateprefs.h"

#include "appkit/driver/driverhelpers.h"

#include <QDebug>
#include <QMap>
#include <QStringList>

#include <cmath>

namespace vornannotate {

namespace {

const QMap<QString, QVariant>& defaultValues()
{
    static const QMap<QString, QVariant> values{
        {QStringLiteral("annotate_current_color"), QColor(Qt::blue)},
        {QStringLiteral("annotate_current_alpha"), 204},
        {QStringLiteral("annotate_current_line_width"), 5},
        {QStringLiteral("annotate_palette_ids"), QString()},
        {QStringLiteral("annotate_window_alpha"), 255},
        {QStringLiteral("annotate_window_position"), QPoint(100, 100)},
        {QStringLiteral("annotate_window_orientation"), int(Qt::Vertical)},
        {QStringLiteral("annotate_window_collapsed"), false},
        {QStringLiteral("annotate_capture_path"), QString()},
        {QStringLiteral("annotate_mouse_enabled"), true},
        {QStringLiteral("annotate_enabled"), true},
    };
    return values;
}

const QString kPaletteIds = QStringLiteral("annotate_palette_ids");

// The setting's text; empty when it cannot be read.
QString settingText(const QString& key, unsigned char device)
{
    // The key is lowered here and in prefSetSetting, so both sides meet on the same setting
    // however the caller spells it.
    QString value;
    if (!vornGetSetting(device, key.toLower(), value))
        return QString();
    return value;
}

int fixedPoint(double value)
{
    // Truncates towards zero: 2.5 becomes 163840. The result fits an int only while the magnitude
    // stays below 32768.
    return int(std::trunc(value * 65536.0));
}

} // namespace

int getIntegerPreference(const QString& key, int defaultValue, unsigned char device)
{
    // One read: the text, which the driver's integer reading would also take.
    const QString text = settingText(key, device);
    // The default stands in for empty text, not for bad text: "abc" or "1.5" makes toInt fail and
    // gives 0.
    return text.isEmpty() ? defaultValue : text.trimmed().toInt();
}

bool getBooleanPreference(const QString& key, bool defaultValue, unsigned char device)
{
    const QString text = settingText(key, device);
    if (text.isEmpty())
        return defaultValue;
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    // Text other than the two exact lower-case words counts as a number, so "1", as prefSetSetting
    // writes it, is true, while "0" and "TRUE" are false.
    return text.trimmed().toInt() != 0;
}

QString getStringPreference(const QString& key, const QString& defaultValue, unsigned char device)
{
    const QString text = settingText(key, device);
    return text.isEmpty() ? defaultValue : text;
}

QColor getColorPreference(const QString& key, const QColor& defaultValue, unsigned char device)
{
    const QString text = settingText(key, device);
    if (text.isEmpty())
        return defaultValue;
    QColor colour;
    colour.setNamedColor(text);
    return colour.isValid() ? colour : defaultValue;
}

QPoint getPointPreference(const QString& key, const QPoint& defaultValue, unsigned char device)
{
    // Splitting empty text still yields one empty part, so an unreadable setting fails the size
    // check and gives the default, as "100,200,300" does with its three parts.
    const QStringList parts = settingText(key, device).split(QLatin1Char(','));
    if (parts.size() != 2)
        return defaultValue;
    bool xOk = false;
    bool yOk = false;
    const int x = parts.at(0).toInt(&xOk);
    const int y = parts.at(1).toInt(&yOk);
    return xOk && yOk ? QPoint(x, y) : defaultValue;
}

QVariant defaultValueForPrefLabel(const QString& key)
{
    // The lookup takes the key as spelled, without lowering it, so callers have to use the table's
    // lower-case form to find a default.
    const auto found = defaultValues().constFind(key);
    if (found == defaultValues().constEnd()) {
        qWarning() << "Warning: tried to get non-existent default value for pref label:" << key;
        return QVariant();
    }
    return found.value();
}

QVariant prefGetSetting(const QString& key, PrefType type)
{
    // For a key the table lacks, the invalid variant is passed on and converts to the type's empty
    // value, such as 0, false or the point (0, 0).
    return prefGetSetting(key, defaultValueForPrefLabel(key), type);
}

QVariant prefGetSetting(const QString& key, const QVariant& defaultValue, PrefType type)
{
    switch (type) {
    case PrefTypeInt:
        return getIntegerPreference(key, defaultValue.toInt());
    case PrefTypeBool:
        return getBooleanPreference(key, defaultValue.toBool());
    case PrefTypeColor:
        return getColorPreference(key, defaultValue.value<QColor>());
    case PrefTypePoint:
        return getPointPreference(key, defaultValue.toPoint());
    case PrefTypeDouble:
        // The default is scaled first so that it passes through the same division as a stored
        // value: 5 becomes 327680 and comes back as 5.0.
        return getIntegerPreference(key, fixedPoint(defaultValue.toDouble())) / 65536.0;
    case PrefTypeString:
        return getStringPreference(key, defaultValue.toString());
    }
    qDebug() << "Warning: getting unknown pref type" << int(type) << "for key" << key;
    return QVariant();
}

void prefSetSetting(const QString& key, const QVariant& value, PrefType type)
{
    const QString name = key.toLower();
    switch (type) {
    case PrefTypeInt:
        vornSetSettingAsInt(0, name, value.toInt());
        return;
    case PrefTypeBool:
        vornSetSettingAsInt(0, name, value.toBool() ? 1 : 0);
        return;
    case PrefTypeColor:
        // name() gives "#rrggbb" without the alpha channel, so blue is stored as "#0000ff" and any
        // transparency has to be kept under a key of its own.
        vornSetSetting(0, name, value.value<QColor>().name());
        return;
    case PrefTypePoint: {
        const QPoint point = value.toPoint();
        vornSetSetting(0, name, QStringLiteral("%1,%2").arg(point.x()).arg(point.y()));
        return;
    }
    case PrefTypeDouble:
        vornSetSettingAsInt(0, name, fixedPoint(value.toDouble()));
        return;
    case PrefTypeString:
        break;
    }
    qDebug() << "Warning: setting unknown pref type" << int(type) << "for key" << key;
}

QString palettePrefLabel(unsigned id, const QString& key)
{
    return QStringLiteral("%1_%2").arg(key).arg(id);
}

QVariant prefPaletteGetSetting(unsigned id, const QString& key, PrefType type)
{
    // The default is looked up under the bare key because the table has no entries per palette: id
    // 3 reads "annotate_window_alpha_3" but falls back to the value of "annotate_window_alpha".
    return prefGetSetting(palettePrefLabel(id, key), defaultValueForPrefLabel(key), type);
}

void prefPaletteSetSetting(unsigned id, const QString& key, const QVariant& value, PrefType type)
{
    prefSetSetting(palettePrefLabel(id, key), value, type);
}

QSet<unsigned> prefGetOpenPaletteIds()
{
    QSet<unsigned> ids;
    // Skipping empty parts makes an empty setting give an empty set instead of a palette 0.
    // Duplicates merge: "1,3,3" gives 1 and 3.
    const QStringList parts = getStringPreference(kPaletteIds, QString()).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& part : parts)
        ids.insert(part.trimmed().toUInt());
    return ids;
}

void prefSetOpenPaletteIds(const QSet<unsigned>& ids)
{
    QStringList parts;
    // A QSet has no fixed order, so the same ids may be stored in a different sequence; the reader
    // fills a set again and does not depend on it.
    for (unsigned id : ids)
        parts << QString::number(id);
    vornSetSetting(0, kPaletteIds, parts.join(QLatin1Char(',')));
}

} // namespace vornannotate
