#include "vorn-tuio/accessibility/uielementsearch.h"

#include "vorn-tuio/accessibility/accessibilitytrust.h"
#include "vorn-tuio/accessibility/uielementattributes.h"
#include "vorn-tuio/accessibility/uielementqueries.h"

#include <QCoreApplication>
#include <QSet>
#include <QtDebug>

namespace vorntuio {

namespace {

Accessibility& ax()
{
    return Accessibility::instance();
}

AccessibilityElement searchApplication(const AccessibilityElement& element, const QPoint& position,
                                       QSet<quint64>& visited)
{
    if (element.isNull() || visited.contains(element.id))
        return AccessibilityElement();
    visited.insert(element.id);
    const QList<AccessibilityElement> children = copyUIElementChildren(element);
    if (children.isEmpty()) {
        const QRect frame = uiElementFrameRect(element);
        if (frame.isNull() || !frame.contains(position))
            return AccessibilityElement();
        retainUIElement(element);
        return element;
    }
    // Only windows are pruned by their frame; other containers may hold leaves outside theirs.
    if (uiElementRole(element) == QLatin1String("AXWindow")) {
        const QRect frame = uiElementFrameRect(element);
        if (frame.isNull() || !frame.contains(position))
            return AccessibilityElement();
    }
    for (const AccessibilityElement& child : children) {
        const AccessibilityElement found = searchApplication(child, position, visited);
        if (!found.isNull())
            return found;
    }
    return AccessibilityElement();
}

AccessibilityElement climbTo(const AccessibilityElement& element, bool (*test)(const AccessibilityElement&, const QString&),
                             const QString& kind)
{
    QSet<quint64> visited;
    retainUIElement(element);
    UIElementRef current(element);
    while (!current.isNull() && !visited.contains(current.get().id)) {
        visited.insert(current.get().id);
        if (test(current.get(), kind))
            return current.take();
        current.reset(copyUIElementParent(current.get()));
    }
    return AccessibilityElement();
}

bool hasAction(const AccessibilityElement& element, const QString&)
{
    return !uiElementActionNames(element).isEmpty();
}

AccessibilityElement matching(const AccessibilityElement& element, UIElementPredicate predicate, void* context,
                              QSet<quint64>& visited)
{
    if (element.isNull() || visited.contains(element.id))
        return AccessibilityElement();
    visited.insert(element.id);
    if (predicate(element, context)) {
        retainUIElement(element);
        return element;
    }
    for (const AccessibilityElement& child : copyUIElementChildren(element)) {
        const AccessibilityElement found = matching(child, predicate, context, visited);
        if (!found.isNull())
            return found;
    }
    UIElementRef parent(copyUIElementParent(element));
    return matching(parent.get(), predicate, context, visited);
}

bool press(const AccessibilityElement& button)
{
    if (button.isNull())
        return false;
    ax().performAction(button, QStringLiteral("AXPress"));
    return true;
}

} // namespace

AccessibilityElement copyUIElementAtPositionBySearchingApplication(const AccessibilityElement& application,
                                                                   const QPoint& position)
{
    QSet<quint64> visited;
    return searchApplication(application, position, visited);
}

AccessibilityElement copyUIElementAtPositionBySearchingWindowOwner(const QPoint& position)
{
    const qint64 pid = ax().windowOwnerAtPosition(QPointF(position));
    if (pid == 0 || pid == QCoreApplication::applicationPid())
        return AccessibilityElement();
    UIElementRef application(ax().applicationElement(pid));
    return copyUIElementAtPositionBySearchingApplication(application.get(), position);
}

AccessibilityElement copyUIElementAtPosition(const QPoint& position)
{
    const AccessibilityElement element = copySystemUIElementAtPosition(position);
    return element.isNull() ? copyUIElementAtPositionBySearchingWindowOwner(position) : element;
}

bool uiElementIsOfKind(const AccessibilityElement& element, const QString& kind)
{
    const QString role = uiElementRole(element);
    if (kind == QLatin1String("menu item"))
        return role == QLatin1String("AXMenuItem") && uiElementActionNames(element).contains(QStringLiteral("AXPress"));
    if (kind == QLatin1String("window"))
        return role == QLatin1String("AXWindow");
    qDebug().noquote() << "Cannot check if UI element is unsupported type:" << kind;
    return false;
}

AccessibilityElement copyUIElementOrAncestorOfKind(const AccessibilityElement& element, const QString& kind)
{
    return climbTo(element, uiElementIsOfKind, kind);
}

AccessibilityElement copyUIElementOfKindAtPosition(const QPoint& position, const QString& kind)
{
    UIElementRef element(copySystemUIElementAtPosition(position));
    return copyUIElementOrAncestorOfKind(element.get(), kind);
}

AccessibilityElement copyActionableUIElementOrAncestor(const AccessibilityElement& element)
{
    return climbTo(element, hasAction, QString());
}

AccessibilityElement copyUIElementMatching(const AccessibilityElement& start, UIElementPredicate predicate,
                                           void* context)
{
    QSet<quint64> visited;
    return matching(start, predicate, context, visited);
}

bool UIElementsAreFromSameApplication(const AccessibilityElement& first, const AccessibilityElement& second)
{
    UIElementRef firstApplication(copyUIElementApplication(first));
    UIElementRef secondApplication(copyUIElementApplication(second));
    for (const auto& pair : {qMakePair(&firstApplication, &first), qMakePair(&secondApplication, &second)}) {
        if (pair.first->isNull()) {
            qWarning() << "Unexpected error in UIElementsAreFromSameApplication(): UI element has no application!";
            qWarning().noquote() << "Degenerate UI element:" << uiElementDescription(*pair.second);
            return false;
        }
    }
    return firstApplication.get() == secondApplication.get();
}

int UIElementsAreInSameWindow(const AccessibilityElement& first, const AccessibilityElement& second)
{
    UIElementRef firstWindow(copyUIElementWindow(first));
    UIElementRef secondWindow(copyUIElementWindow(second));
    if (firstWindow.isNull() || secondWindow.isNull())
        return WindowUnknown;
    return firstWindow.get() == secondWindow.get() ? SameWindow : DifferentWindows;
}

AccessibilityElement copyWindowTitleBarButton(const AccessibilityElement& window, const QString& buttonAttribute,
                                              const QString& buttonSubrole)
{
    const AccessibilityElement button = copyUIElementAttribute(window, buttonAttribute);
    return button.isNull() ? copyChildUIElementWithSubrole(window, buttonSubrole) : button;
}

void pressWindowTitleBarButton(const AccessibilityElement& window, const QString& buttonAttribute,
                               const QString& buttonSubrole, const QString& fallbackAttribute,
                               const QVariant& fallbackValue)
{
    UIElementRef button(copyWindowTitleBarButton(window, buttonAttribute, buttonSubrole));
    if (press(button.get()))
        return;
    if (!fallbackAttribute.isEmpty() && fallbackValue.isValid()) {
        const int error = ax().setAttributeValue(window, fallbackAttribute, fallbackValue);
        if (error != Accessibility::Success)
            qCritical() << "Could not trigger window action! Error code:" << error;
        return;
    }
    qCritical() << "Could not trigger window action! Unable to get title bar button.";
}

void performFocusedWindowAction(const QString& buttonAttribute, const QString& buttonSubrole,
                                const QString& fallbackAttribute, const QVariant& fallbackValue)
{
    if (!isAccessibilityEnabled()) {
        qWarning() << "Error: Cannot perform window action if Accessibility is disabled.";
        return;
    }
    UIElementRef systemWide(ax().systemWideElement());
    int error = Accessibility::Success;
    UIElementRef focused(copyUIElementAttribute(systemWide.get(), QStringLiteral("AXFocusedUIElement"), &error));
    if (focused.isNull()) {
        qCritical() << "Could not get focused UI element. Error code:" << error;
        return;
    }
    UIElementRef window(copyUIElementWindow(focused.get()));
    if (window.isNull()) {
        qCritical() << "Error: could not get window to close.";
        return;
    }
    int buttonError = Accessibility::Success;
    UIElementRef button(copyUIElementAttribute(window.get(), buttonAttribute, &buttonError));
    if (button.isNull())
        button.reset(copyChildUIElementWithSubrole(window.get(), buttonSubrole));
    if (press(button.get()))
        return;
    if (!fallbackAttribute.isEmpty() && fallbackValue.isValid()) {
        const int setError = ax().setAttributeValue(window.get(), fallbackAttribute, fallbackValue);
        if (setError != Accessibility::Success)
            qCritical() << "Could not trigger window action! Error codes:" << buttonError << setError;
        return;
    }
    qCritical() << "Could not trigger window action! Error code:" << buttonError;
}

void bringUIElementApplicationToFront(const AccessibilityElement& element)
{
    qint64 pid = 0;
    if (ax().elementPid(element, &pid) != Accessibility::Success || pid == 0)
        return;
    UIElementRef application(ax().applicationElement(pid));
    ax().setAttributeValue(application.get(), QStringLiteral("AXFrontmost"), true);
}

} // namespace vorntuio
