#include "vorn-gestures/shell/uielementhelpers.h"

namespace {
// A tree deeper than this is taken as a loop.
constexpr int kMaxAncestors = 64;
}

AccessibilityElement elementAttribute(const AccessibilityElement& element, const QString& attribute, int* error)
{
    QVariant value;
    const int result = Accessibility::instance().copyAttributeValue(element, attribute, &value);
    if (error)
        *error = result;
    if (result != Accessibility::Success || !value.canConvert<AccessibilityElement>())
        return AccessibilityElement();
    return value.value<AccessibilityElement>();
}

QList<AccessibilityElement> elementChildren(const AccessibilityElement& element, int* error)
{
    QVariant value;
    const int result = Accessibility::instance().copyAttributeValue(element, QStringLiteral("AXChildren"), &value);
    if (error)
        *error = result;
    if (result != Accessibility::Success)
        return {};
    return value.value<QList<AccessibilityElement>>();
}

QString textAttribute(const AccessibilityElement& element, const QString& attribute)
{
    QVariant value;
    if (Accessibility::instance().copyAttributeValue(element, attribute, &value) != Accessibility::Success)
        return QString();
    return value.toString();
}

AccessibilityElement copyUIElementWindow(const AccessibilityElement& element)
{
    // The outermost window on the way up wins: a sheet answers the window that holds it.
    AccessibilityElement best;
    AccessibilityElement current = element;
    for (int depth = 0; !current.isNull() && depth < kMaxAncestors; ++depth) {
        QVariant role;
        if (Accessibility::instance().copyAttributeValue(current, QStringLiteral("AXRole"), &role) != Accessibility::Success
            || role.userType() != QMetaType::QString)
            return AccessibilityElement();
        if (role.toString() == QLatin1String("AXWindow"))
            best = current;
        const AccessibilityElement window = elementAttribute(current, QStringLiteral("AXWindow"));
        current = !window.isNull() && window != current ? window : elementAttribute(current, QStringLiteral("AXParent"));
    }
    return best;
}

AccessibilityElement copyChildUIElementWithAttribute(const AccessibilityElement& element, const QString& attribute,
                                                     const QString& text)
{
    for (const AccessibilityElement& child : elementChildren(element)) {
        QVariant value;
        if (Accessibility::instance().copyAttributeValue(child, attribute, &value) == Accessibility::Success
            && value.userType() == QMetaType::QString && value.toString() == text)
            return child;
    }
    return AccessibilityElement();
}

AccessibilityElement copyChildUIElementWithSubrole(const AccessibilityElement& element, const QString& subrole)
{
    return copyChildUIElementWithAttribute(element, QStringLiteral("AXSubrole"), subrole);
}

AccessibilityElement copyAncestorUIElementWithRole(const AccessibilityElement& element, const QString& role)
{
    AccessibilityElement current = element;
    for (int depth = 0; !current.isNull() && depth < kMaxAncestors; ++depth) {
        if (textAttribute(current, QStringLiteral("AXRole")) == role)
            return current;
        current = elementAttribute(current, QStringLiteral("AXParent"));
    }
    return AccessibilityElement();
}

bool uiElementHasAncestorWithRole(const AccessibilityElement& element, const QString& role)
{
    return !copyAncestorUIElementWithRole(element, role).isNull();
}
