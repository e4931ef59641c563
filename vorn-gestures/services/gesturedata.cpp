#include "vorn-gestures/services/gesturedata.h"

#include "vorn-gestures/services/fatalerror.h"
#include "vorn-gestures/services/lenientjson.h"
#include "vorn-gestures/services/systemhelpers.h"

#include <QFile>
#include <QtDebug>

#include <mutex>

namespace {
const QString kNone = QStringLiteral("<None>");

struct OptionDefault
{
    const char* name;
    QVariant value; // invalid: the option has no built-in default
};

const QList<OptionDefault>& optionVocabulary()
{
    static const QList<OptionDefault> options = {
        {"click using", QVariant()},
        {"use tapping finger", QVariant()},
        {"finger to use", QVariant()},
        {"speed", QVariant()},
        {"keystroke modifiers", -1},
        {"keystroke code", -1},
        {"keystroke text", QString()},
        {"open file path", QString()},
        {"reverse with reverse gesture", false},
        {"click nearest", false},
        {"click nearest radius", 30},
        {"click length", 40},
        {"momentum", true},
        {"zoom screen speed", 50},
        {"pan screen speed", 50},
        {"reposition cursor", false},
        {"override reposition cursor", false},
        {"scroll direction natural", true},
        {"use touch pressure", false},
        {"force click pressure", 55706},
        {"include movement before detection", false},
        {"focus window under gesture", true},
    };
    return options;
}
}

// Outside any namespace: the macro declares the resource's own initialiser.
static void initResources()
{
    Q_INIT_RESOURCE(gesturedata);
}

QString GestureData::resourcePath(int minorVersion)
{
    if (minorVersion >= 14)
        return QStringLiteral(":/gesturedata/MacOSX/gesturedata-mac-10_14.json");
    if (minorVersion >= 8)
        return QStringLiteral(":/gesturedata/MacOSX/gesturedata-mac-10_8.json");
    if (minorVersion == 7)
        return QStringLiteral(":/gesturedata/MacOSX/gesturedata-mac-10_7.json");
    if (minorVersion == 6)
        return QStringLiteral(":/gesturedata/MacOSX/gesturedata-mac-10_6.json");
    return QString();
}

bool GestureData::fail(const QString& text)
{
    theFatalError = text;
    return false;
}

bool GestureData::load(int minorVersion)
{
    initResources();
    const QString path = resourcePath(minorVersion);
    QString text;
    bool read = false;
    if (path.isEmpty()) {
        qCritical() << "Error: No gesture data path found - is undefined for this platform.";
    } else {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            qCritical().noquote() << "Error: gesture data failed to open file at path:" << path << " Error:"
                                  << file.errorString();
        } else {
            text = QString::fromUtf8(file.readAll());
            read = true;
        }
    }
    if (!read)
        return fail(QStringLiteral("Couldn't read gesture data json file"));
    return loadText(text);
}

bool GestureData::loadText(const QString& text)
{
    bool parsed = false;
    theDocument = parseJson(text, parsed).toMap();
    if (!parsed)
        return fail(QStringLiteral("Failed to parse gesture data as json"));
    if (!theDocument.contains(QStringLiteral("gestures")) || !theDocument.contains(QStringLiteral("actions"))
        || !theDocument.contains(QStringLiteral("defaults")))
        return fail(QStringLiteral("Gesture data in json file does not contain necessary top level keys, cannot continue"));
    theFatalError.clear();
    return true;
}

QVariantMap GestureData::member(const char* group, const QString& name) const
{
    return theDocument.value(QLatin1String(group)).toMap().value(name).toMap();
}

QStringList GestureData::gestureNames() const
{
    return theDocument.value(QStringLiteral("gestures")).toMap().keys();
}

QStringList GestureData::defaultPreferenceNames() const
{
    return theDocument.value(QStringLiteral("defaults")).toMap().keys();
}

QString GestureData::gestureDisplayName(const QString& gesture) const
{
    if (gesture.isEmpty())
        return kNone;
    const QVariantMap entry = member("gestures", gesture);
    if (entry.isEmpty()) {
        qDebug() << "Warning: tried to get display name of non-existent gesture type:" << gesture;
        return QString();
    }
    return entry.value(QStringLiteral("display name")).toString();
}

QString GestureData::actionDisplayName(const QString& action) const
{
    if (action.isEmpty())
        return kNone;
    const QVariantMap entry = member("actions", action);
    if (entry.isEmpty()) {
        qDebug() << "Warning: tried to get display name of non-existent action:" << action;
        return QString();
    }
    return entry.value(QStringLiteral("display name")).toString();
}

bool GestureData::actionRequiresAccessibility(const QString& action) const
{
    if (action.isEmpty())
        return false;
    const QVariantMap entry = member("actions", action);
    if (entry.isEmpty()) {
        qDebug() << "Warning: tried to get accessibility requirement of non-existent action:" << action;
        return false;
    }
    return entry.value(QStringLiteral("requires accessibility")).toBool();
}

QString GestureData::defaultGestureAction(const QString& gesture) const
{
    const QVariantMap entry = member("gestures", gesture);
    if (entry.isEmpty()) {
        qDebug() << "Warning: tried to get default action for non-existent gesture type:" << gesture;
        return QString();
    }
    return entry.value(QStringLiteral("default action")).toString();
}

QStringList GestureData::actionMenuItems(const QString& gesture) const
{
    const QVariantMap entry = member("gestures", gesture);
    if (entry.isEmpty()) {
        qDebug() << "Warning: tried to get action menu items of non-existent gesture type:" << gesture;
        return QStringList();
    }
    return entry.value(QStringLiteral("actions")).toStringList();
}

bool GestureData::gestureAllowsAction(const QString& gesture, const QString& action) const
{
    return actionMenuItems(gesture).contains(action);
}

QString GestureData::actionFormFileName(const QString& gesture, const QString& action) const
{
    const QVariantMap entry = member("actions", action);
    if (entry.isEmpty()) {
        qDebug() << "Warning: tried to get form of non-existent action:" << action;
        return QString();
    }
    const QVariantMap forms = entry.value(QStringLiteral("forms")).toMap();
    return forms.value(gesture, forms.value(QStringLiteral("#default"))).toString();
}

QVariant GestureData::defaultGesturePreference(const QString& name) const
{
    const QVariantMap defaults = theDocument.value(QStringLiteral("defaults")).toMap();
    const auto found = defaults.constFind(name);
    if (found == defaults.constEnd()) {
        qDebug() << "Warning: tried to get the default value for non-existent gesture preference:" << name;
        return QVariant();
    }
    return found.value();
}

QVariant GestureData::defaultActionOptionValue(const QString& gesture, const QString& option, bool quiet) const
{
    const QVariantMap entry = member("gestures", gesture);
    if (entry.isEmpty()) {
        if (!quiet)
            qDebug() << "Warning: tried to get default value for option of non-existent gesture type:" << gesture;
        return QVariant();
    }
    const QVariantMap defaults = entry.value(QStringLiteral("option defaults")).toMap();
    if (defaults.contains(option))
        return defaults.value(option);
    for (const OptionDefault& known : optionVocabulary()) {
        if (option == QLatin1String(known.name) && known.value.isValid())
            return known.value;
    }
    if (!quiet)
        qDebug() << "Warning: tried to get default value for option" << option << "of gesture" << gesture
                 << ", which doesn't exist";
    return QVariant();
}

const GestureData& GestureData::shared()
{
    static GestureData data;
    static std::once_flag once;
    std::call_once(once, [] {
        if (!data.load(getOSXMinorVersionNumber()))
            displayFatalErrorAndQuit(data.fatalError());
    });
    return data;
}

const QStringList& actionOptionNames()
{
    static const QStringList names = [] {
        QStringList list;
        for (const OptionDefault& option : optionVocabulary())
            list.append(QLatin1String(option.name));
        return list;
    }();
    return names;
}

QVariant defaultRepositionCursor(const QString& action)
{
    static const QStringList repositioning = {QStringLiteral("scroll"), QStringLiteral("rotate"),
                                              QStringLiteral("zoom"), QStringLiteral("swipe between spaces"),
                                              QStringLiteral("swipe"), QStringLiteral("desktop launchpad"),
                                              QStringLiteral("smart zoom")};
    return repositioning.contains(action);
}

void loadGestureData()
{
    GestureData::shared();
}

QStringList gestureNames() { return GestureData::shared().gestureNames(); }
QStringList defaultPreferenceNames() { return GestureData::shared().defaultPreferenceNames(); }
QString gestureDisplayName(const QString& gesture) { return GestureData::shared().gestureDisplayName(gesture); }
QString actionDisplayName(const QString& action) { return GestureData::shared().actionDisplayName(action); }
bool actionRequiresAccessibility(const QString& action) { return GestureData::shared().actionRequiresAccessibility(action); }
QString defaultGestureAction(const QString& gesture) { return GestureData::shared().defaultGestureAction(gesture); }
QStringList actionMenuItems(const QString& gesture) { return GestureData::shared().actionMenuItems(gesture); }
bool gestureAllowsAction(const QString& gesture, const QString& action)
{
    return GestureData::shared().gestureAllowsAction(gesture, action);
}
QString actionFormFileName(const QString& gesture, const QString& action)
{
    return GestureData::shared().actionFormFileName(gesture, action);
}
QVariant defaultGesturePreference(const char* name)
{
    return GestureData::shared().defaultGesturePreference(QString::fromUtf8(name));
}
QVariant defaultActionOptionValue(const QString& gesture, const QString& option, bool quiet)
{
    return GestureData::shared().defaultActionOptionValue(gesture, option, quiet);
}
