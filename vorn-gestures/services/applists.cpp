#include "vorn-gestures/services/applists.h"

#include "platform/desktopentries.h"
#include "vorn-gestures/services/gesturedata.h"
#include "vorn-gestures/services/gesturepreferences.h"
#include "vorn-gestures/services/preferencecache.h"

#include <QCollator>
#include <QLocale>
#include <QStringList>
#include <QtDebug>

#include <algorithm>

namespace {
const QString kEmptyList = QStringLiteral("_");
const QString kKeyboardKey = QStringLiteral("gesture on screen keyboard");
const QString kKeyUpKey = QStringLiteral("gesture use key up");

const char* const kKeyboardTexts[] = {"keyboard viewer", "keyup", "accessibility"};
const char kWebBrowsers[] = "web browsers";
}

QMap<QString, QString> installedWebBrowsers()
{
    QMap<QString, QString> browsers;
    for (const DesktopEntry& entry : DesktopEntries::instance().applications()) {
        if (entry.categories.contains(QLatin1String("WebBrowser")))
            browsers.insert(entry.id, QString(entry.name).remove(QLatin1Char('/')));
    }
    return browsers;
}

QMap<QString, QString> getAppListPreference(const char* listName)
{
    QMap<QString, QString> applications;
    const QString text = getGesturePreference(listName, HXPrefTypeString).toString();
    if (text == kEmptyList)
        return applications;
    // The built-in list names macOS bundles, which no desktop entry here has: it stands for the
    // browsers installed here, whether it is the default or was stored so (a profile of a Mac).
    if (qstrcmp(listName, kWebBrowsers) == 0 && text == defaultGesturePreference(kWebBrowsers).toString())
        return installedWebBrowsers();
    for (const QString& entry : text.split(QStringLiteral("//"))) {
        const QStringList pieces = entry.split(QLatin1Char('/'));
        if (pieces.size() == 2)
            applications.insert(pieces.at(0), pieces.at(1));
    }
    return applications;
}

QList<QPair<QString, QString>> sortedAppList(const char* listName)
{
    const QMap<QString, QString> applications = getAppListPreference(listName);
    QList<QPair<QString, QString>> pairs;
    for (auto it = applications.constBegin(); it != applications.constEnd(); ++it)
        pairs.append({it.value(), it.key()});
    // The C locale's collation knows neither case folding nor numbers: English stands in for it.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    std::stable_sort(pairs.begin(), pairs.end(), [&](const QPair<QString, QString>& a, const QPair<QString, QString>& b) {
        return collator.compare(a.first, b.first) < 0;
    });
    return pairs;
}

void setAppListPreference(const char* listName, const QMap<QString, QString>& applications)
{
    if (applications.isEmpty()) {
        setGesturePreference(listName, HXPrefTypeString, kEmptyList);
        return;
    }
    QStringList entries;
    for (auto it = applications.constBegin(); it != applications.constEnd(); ++it)
        entries.append(it.key() + QLatin1Char('/') + it.value());
    setGesturePreference(listName, HXPrefTypeString, entries.join(QStringLiteral("//")));
}

bool hasAppListEntries()
{
    return !getAppListPreference("painting apps").isEmpty() || !getAppListPreference("web browsers").isEmpty();
}

OnScreenKeyboardType onScreenKeyboardType()
{
    const QString text = getStringPreference(kKeyboardKey, QString());
    if (!text.isEmpty()) {
        for (int type = 0; type < 3; ++type) {
            if (text == QLatin1String(kKeyboardTexts[type]))
                return OnScreenKeyboardType(type);
        }
        qDebug() << "Warning: invalid value for" << "on screen keyboard" << ":" << text;
    }
    // The older flag: the boolean read converts the text the first read has cached.
    if (getStringPreference(kKeyUpKey, QString()).isEmpty())
        return OnScreenKeyboardViewer;
    return getBooleanPreference(kKeyUpKey, false) ? OnScreenKeyboardKeyUp : OnScreenKeyboardViewer;
}

void setOnScreenKeyboardType(int type)
{
    if (type < 0 || type > 2) {
        qWarning() << "Invalid on screen keyboard type:" << type;
        return;
    }
    setGesturePreference("on screen keyboard", HXPrefTypeString, QString::fromLatin1(kKeyboardTexts[type]));
}
