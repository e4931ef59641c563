#include "vorn-tuio/accessibility/uielementattributes.h"

#include "vorn-tuio/accessibility/uielementqueries.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPointF>
#include <QSizeF>
#include <QUrl>
#include <QtDebug>

namespace vorntuio {

namespace {

bool isFloating(int type)
{
    return type == QMetaType::Double || type == QMetaType::Float;
}

bool isInteger(int type)
{
    switch (type) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

} // namespace

QStringList uiElementAttributeNames(const AccessibilityElement& element)
{
    QStringList names;
    if (Accessibility::instance().copyAttributeNames(element, &names) != Accessibility::Success)
        return {};
    if (!uiElementStringAttribute(element, QStringLiteral("AXTitle")).isEmpty())
        names.append(QStringLiteral("AXTitle"));
    return names;
}

QVariant uiElementAttributeValue(const AccessibilityElement& element, const QString& attribute, bool quiet)
{
    QVariant value;
    if (Accessibility::instance().copyAttributeValue(element, attribute, &value) != Accessibility::Success
        || !value.isValid())
        return QVariant();
    const int type = value.userType();
    if (type == qMetaTypeId<AccessibilityElement>())
        releaseUIElement(value.value<AccessibilityElement>());
    if (type == QMetaType::QString)
        return value.toString();
    if (isFloating(type))
        return value.toDouble();
    if (isInteger(type))
        return QVariant(qlonglong(value.toLongLong()));
    if (type == QMetaType::Bool)
        return QVariant(value.toBool() ? 1 : 0);
    if (type == QMetaType::QStringList)
        return value.toStringList();
    const bool elementArray = type == qMetaTypeId<QList<AccessibilityElement>>();
    if (elementArray || type == QMetaType::QVariantList) {
        const QVariantList entries = elementArray ? QVariantList() : value.toList();
        QStringList texts;
        bool onlyTexts = !elementArray || value.value<QList<AccessibilityElement>>().isEmpty();
        for (const QVariant& entry : entries) {
            onlyTexts = onlyTexts && entry.userType() == QMetaType::QString;
            texts.append(entry.toString());
        }
        if (onlyTexts)
            return texts;
        if (!quiet)
            qDebug() << "Note: Tried to get UI element attribute value of an array containing non-strings";
        return QVariant();
    }
    if (type == QMetaType::Nullptr)
        return QVariant::fromValue(static_cast<void*>(nullptr));
    if (type == QMetaType::QUrl)
        return value.toUrl().toString();
    if (!quiet) {
        qDebug() << "Warning: Tried to get UI element attribute value of unsupported type:";
        qDebug().noquote() << "  type: " + accessibilityValueTypeName(value);
        qDebug().noquote() << "  description: " + accessibilityValueDescription(value);
    }
    return QVariant();
}

QStringList uiElementActionNames(const AccessibilityElement& element)
{
    QStringList names;
    if (Accessibility::instance().copyActionNames(element, &names) != Accessibility::Success)
        return {};
    return names;
}

QStringList uiElementActionDescriptions(const AccessibilityElement& element)
{
    QStringList descriptions;
    for (const QString& action : uiElementActionNames(element)) {
        QString description;
        if (Accessibility::instance().copyActionDescription(element, action, &description) != Accessibility::Success)
            description.clear();
        descriptions.append(description);
    }
    return descriptions;
}

QString accessibilityErrorText(int error)
{
    static const struct
    {
        int code;
        const char* text;
    } texts[] = {
        {0, QT_TRANSLATE_NOOP("QObject", "No error occurred.")},
        {-25200, QT_TRANSLATE_NOOP("QObject", "A system error occurred, such as the failure to allocate an object.")},
        {-25201, QT_TRANSLATE_NOOP("QObject", "An illegal argument was passed to the function.")},
        {-25202, QT_TRANSLATE_NOOP("QObject", "The AXUIElementRef passed to the function is invalid.")},
        {-25203, QT_TRANSLATE_NOOP("QObject", "The AXObserverRef passed to the function is not a valid observer.")},
        {-25204, QT_TRANSLATE_NOOP("QObject", "The function cannot complete because messaging failed in some way or "
                                              "because the application with which the function is communicating is "
                                              "busy or unresponsive.")},
        {-25205, QT_TRANSLATE_NOOP("QObject", "The attribute is not supported by the AXUIElementRef.")},
        {-25206, QT_TRANSLATE_NOOP("QObject", "The action is not supported by the AXUIElementRef.")},
        {-25207, QT_TRANSLATE_NOOP("QObject", "The notification is not supported by the AXUIElementRef.")},
        {-25208, QT_TRANSLATE_NOOP("QObject", "Indicates that the function or method is not implemented (this can be "
                                              "returned if a process does not support the accessibility API).")},
        {-25209, QT_TRANSLATE_NOOP("QObject", "This notification has already been registered for.")},
        {-25210, QT_TRANSLATE_NOOP("QObject", "Indicates that a notification is not registered yet.")},
        {-25211, QT_TRANSLATE_NOOP("QObject", "The accessibility API is disabled (as when, for example, the user "
                                              "deselects \"Enable access for assistive devices\" in Universal Access "
                                              "Preferences).")},
        {-25212, QT_TRANSLATE_NOOP("QObject", "The requested value or AXUIElementRef does not exist.")},
        {-25213, QT_TRANSLATE_NOOP("QObject", "The parameterized attribute is not supported by the AXUIElementRef.")},
        {-25214, QT_TRANSLATE_NOOP("QObject", "Not enough precision.")},
    };
    for (const auto& entry : texts) {
        if (entry.code == error)
            return QCoreApplication::translate("QObject", entry.text);
    }
    return QCoreApplication::translate("QObject", "An unknown UI element error has occurred.");
}

QString accessibilityValueTypeName(const QVariant& value)
{
    const int type = value.userType();
    if (type == qMetaTypeId<AccessibilityElement>())
        return QStringLiteral("AXUIElement");
    if (type == qMetaTypeId<QList<AccessibilityElement>>() || type == QMetaType::QVariantList
        || type == QMetaType::QStringList)
        return QStringLiteral("CFArray");
    switch (type) {
    case QMetaType::QString:
        return QStringLiteral("CFString");
    case QMetaType::Bool:
        return QStringLiteral("CFBoolean");
    case QMetaType::QPointF:
    case QMetaType::QSizeF:
    case QMetaType::QRectF:
        return QStringLiteral("AXValue");
    case QMetaType::QVariantMap:
        return QStringLiteral("CFDictionary");
    case QMetaType::QDateTime:
        return QStringLiteral("CFDate");
    case QMetaType::QByteArray:
        return QStringLiteral("CFData");
    case QMetaType::QUrl:
        return QStringLiteral("CFURL");
    case QMetaType::Nullptr:
        return QStringLiteral("CFNull");
    default:
        return isFloating(type) || isInteger(type) ? QStringLiteral("CFNumber") : QString::fromLatin1(value.typeName());
    }
}

QString accessibilityValueDescription(const QVariant& value)
{
    switch (value.userType()) {
    case QMetaType::QPointF:
        return QStringLiteral("{value = x:%1 y:%2 type = kAXValueCGPointType}")
            .arg(value.toPointF().x())
            .arg(value.toPointF().y());
    case QMetaType::QSizeF:
        return QStringLiteral("{value = w:%1 h:%2 type = kAXValueCGSizeType}")
            .arg(value.toSizeF().width())
            .arg(value.toSizeF().height());
    default:
        break;
    }
    if (value.userType() == qMetaTypeId<AccessibilityElement>())
        return QStringLiteral("<AXUIElement %1>").arg(value.value<AccessibilityElement>().id);
    return value.toString();
}

} // namespace vorntuio
