#include "vorn-gestures/services/profileexport.h"

#include "vorn-gestures/services/gesturedata.h"
#include "vorn-gestures/services/gesturepreferences.h"
#include "appkit/driver/driverhelpers.h"

#include <QSaveFile>
#include <QTextStream>
#include <QtDebug>

namespace {
const QString kRepositionCursor = QStringLiteral("reposition cursor");

// The driver's non-empty stored text of the setting, read past the cache.
bool storedText(const QString& key, QString* text)
{
    return vornGetSetting(0, key, *text) && !text->isEmpty();
}

bool isNumberKind(const QVariant& value)
{
    switch (value.userType()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

void writeLine(QTextStream& out, const QString& name, const QString& value)
{
    out << name.toLower() << '=' << value << '\n';
}
}

QString profileValueText(const QVariant& value)
{
    const QString text = value.toString();
    if (text.isEmpty())
        return QString();
    if (!isNumberKind(value))
        return text;
    const qint32 number = qint32(value.toLongLong());
    if (number < 0)
        return QString();
    return QStringLiteral("0x") + QString::number(number, 16).rightJustified(8, QLatin1Char('0'));
}

bool exportProfileFile(const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        qWarning().noquote() << "Error: cannot write the gesture profile" << path << ":" << file.errorString();
        return false;
    }
    QTextStream out(&file);
    out.setCodec("UTF-8");
    out << "[vorn\\parameters]\n";

    const QStringList gestures = gestureNames();
    for (const QString& gesture : gestures) {
        const QString key = gestureActionKey(gesture);
        QString value;
        if (!storedText(key, &value))
            value = defaultGestureAction(gesture);
        writeLine(out, key, value);
    }
    for (const QString& gesture : gestures) {
        for (const QString& option : actionOptionNames()) {
            const QString key = actionOptionKey(gesture, option);
            QString value;
            if (!storedText(key, &value)) {
                const QVariant fallback = option == kRepositionCursor
                                              ? defaultRepositionCursor(getGestureActionPreference(gesture))
                                              : defaultActionOptionValue(gesture, option, true);
                if (!fallback.isValid())
                    continue; // no default for this gesture: no line
                value = profileValueText(fallback);
            }
            writeLine(out, key, value);
        }
    }
    for (const QString& name : defaultPreferenceNames()) {
        const QString key = QStringLiteral("gesture ") + name;
        QString value;
        if (!storedText(key, &value))
            value = profileValueText(defaultGesturePreference(name.toUtf8().constData()));
        writeLine(out, key, value);
    }
    out.flush();
    if (out.status() != QTextStream::Ok || !file.commit()) {
        qWarning().noquote() << "Error: cannot write the gesture profile" << path << ":" << file.errorString();
        return false;
    }
    return true;
}
