#include "vorn-tuio/accessibility/uielementqueries.h"

#include "vorn-tuio/accessibility/uielementattributes.h"

#include "platform/workspace.h"

#include <QCursor>
#include <QFileInfo>
#include <QSet>
#include <QtDebug>

#include <functional>

namespace vorntuio {

namespace {

Accessibility& ax()
{
    return Accessibility::instance();
}

bool readValue(const AccessibilityElement& element, const QString& attribute, QVariant* value)
{
    return ax().copyAttributeValue(element, attribute, value) == Accessibility::Success && value->isValid();
}

RunningApplication applicationOfElement(const AccessibilityElement& element)
{
    qint64 pid = 0;
    if (ax().elementPid(element, &pid) != Accessibility::Success || pid == 0)
        return RunningApplication();
    for (const RunningApplication& application : Workspace::instance().runningApplications()) {
        if (application.pid == pid)
            return application;
    }
    return RunningApplication();
}

// Climbs AXParent from element (itself first) until step says stop or the chain ends or comes
// back; the element at which step stopped, retained, or null.
AccessibilityElement climb(const AccessibilityElement& element,
                           const std::function<AccessibilityElement(const AccessibilityElement&)>& next,
                           const std::function<bool(const AccessibilityElement&)>& found)
{
    QSet<quint64> visited;
    retainUIElement(element);
    UIElementRef current(element);
    while (!current.isNull() && !visited.contains(current.get().id)) {
        visited.insert(current.get().id);
        if (found(current.get()))
            return current.take();
        current.reset(next(current.get()));
    }
    return AccessibilityElement();
}

bool childrenContain(const AccessibilityElement& parent, const AccessibilityElement& element)
{
    return copyUIElementChildren(parent).contains(element);
}

AccessibilityElement parentWithinSubtree(const AccessibilityElement& root, const AccessibilityElement& element,
                                         QSet<quint64>& visited)
{
    if (visited.contains(root.id))
        return AccessibilityElement();
    visited.insert(root.id);
    QVariant value;
    if (!readValue(root, QStringLiteral("AXChildren"), &value))
        return AccessibilityElement();
    const QList<AccessibilityElement> children = value.value<QList<AccessibilityElement>>();
    if (children.contains(element)) {
        retainUIElement(root);
        return root;
    }
    for (const AccessibilityElement& child : children) {
        if (child == root)
            continue;
        const AccessibilityElement found = parentWithinSubtree(child, element, visited);
        if (!found.isNull())
            return found;
    }
    return AccessibilityElement();
}

bool pathTo(const AccessibilityElement& node, const AccessibilityElement& target, QList<AccessibilityElement>& path,
            QSet<quint64>& visited)
{
    if (node == target)
        return true;
    if (visited.contains(node.id))
        return false;
    visited.insert(node.id);
    for (const AccessibilityElement& child : copyUIElementChildren(node)) {
        if (pathTo(child, target, path, visited)) {
            retainUIElement(node);
            path.prepend(node);
            return true;
        }
    }
    return false;
}

bool logPath(const AccessibilityElement& target, const AccessibilityElement& root, QSet<quint64>& visited)
{
    if (root == target) {
        qDebug().noquote() << uiElementDescription(root);
        return true;
    }
    if (visited.contains(root.id))
        return false;
    visited.insert(root.id);
    QVariant value;
    if (!readValue(root, QStringLiteral("AXChildren"), &value))
        return false;
    for (const AccessibilityElement& child : value.value<QList<AccessibilityElement>>()) {
        if (logPath(target, child, visited)) {
            qDebug().noquote() << uiElementDescription(root);
            return true;
        }
    }
    return false;
}

} // namespace

void retainUIElement(const AccessibilityElement& element)
{
    if (!element.isNull())
        ax().retainElement(element);
}

void releaseUIElement(const AccessibilityElement& element)
{
    if (!element.isNull())
        ax().releaseElement(element);
}

AccessibilityElement copyUIElementAttribute(const AccessibilityElement& element, const QString& attribute, int* error)
{
    QVariant value;
    const int result = ax().copyAttributeValue(element, attribute, &value);
    if (error)
        *error = result;
    if (result != Accessibility::Success || value.userType() != qMetaTypeId<AccessibilityElement>())
        return AccessibilityElement();
    return value.value<AccessibilityElement>();
}

QString uiElementStringAttribute(const AccessibilityElement& element, const QString& attribute)
{
    QVariant value;
    if (!readValue(element, attribute, &value) || value.userType() != QMetaType::QString)
        return QString();
    return value.toString().remove(QChar(0xfffc));
}

QString uiElementTitle(const AccessibilityElement& element)
{
    return uiElementStringAttribute(element, QStringLiteral("AXTitle"));
}

QString uiElementRole(const AccessibilityElement& element)
{
    return uiElementStringAttribute(element, QStringLiteral("AXRole"));
}

QString uiElementTitleAndRole(const AccessibilityElement& element)
{
    const QString title = uiElementTitle(element);
    const QString role = uiElementRole(element);
    return title.isEmpty() ? role : QStringLiteral("%1: '%2'").arg(role, title);
}

QString uiElementDescription(const AccessibilityElement& element)
{
    if (element.isNull())
        return QStringLiteral("NULL AXUIElementRef");
    QVariant roleDescription;
    if (!readValue(element, QStringLiteral("AXRoleDescription"), &roleDescription))
        roleDescription = QStringLiteral("no role");
    QVariant name;
    if (!readValue(element, QStringLiteral("AXTitle"), &name) && !readValue(element, QStringLiteral("AXValue"), &name))
        name = QStringLiteral("no name");
    QString nameText;
    if (name.userType() == QMetaType::QString) {
        nameText = name.toString();
        if (nameText.size() > 60)
            nameText = nameText.left(60) + QStringLiteral("...");
        nameText.replace(QLatin1Char('\n'), QLatin1Char(' '));
    } else {
        nameText = accessibilityValueDescription(name);
    }
    // An unreadable position or size shows as zeros.
    QRectF frame;
    getUIElementFrame(frame, element);
    qint64 pid = 0;
    if (ax().elementPid(element, &pid) != Accessibility::Success)
        pid = 0;
    return QStringLiteral("%1, (%2, %3) (%4 x %5), %6 pid:%7")
        .arg(accessibilityValueDescription(roleDescription))
        .arg(int(frame.x()))
        .arg(int(frame.y()))
        .arg(int(frame.width()))
        .arg(int(frame.height()))
        .arg(nameText)
        .arg(pid);
}

QString uiElementBundleIdentifier(const AccessibilityElement& element)
{
    return applicationOfElement(element).bundleIdentifier;
}

QString uiElementExecutableName(const AccessibilityElement& element)
{
    const QString executable = applicationOfElement(element).executablePath;
    return executable.isEmpty() ? QString() : QFileInfo(executable).fileName();
}

AccessibilityElement copyUIElementApplication(const AccessibilityElement& element)
{
    qint64 pid = 0;
    if (ax().elementPid(element, &pid) != Accessibility::Success)
        return AccessibilityElement();
    return ax().applicationElement(pid);
}

bool uiElementIsApplication(const AccessibilityElement& element)
{
    return uiElementRole(element) == QLatin1String("AXApplication");
}

bool getUIElementSize(QSizeF& size, const AccessibilityElement& element)
{
    QVariant value;
    if (!readValue(element, QStringLiteral("AXSize"), &value) || value.userType() != QMetaType::QSizeF)
        return false;
    size = value.toSizeF();
    return true;
}

bool getUIElementPosition(QPointF& position, const AccessibilityElement& element)
{
    QVariant value;
    if (!readValue(element, QStringLiteral("AXPosition"), &value) || value.userType() != QMetaType::QPointF)
        return false;
    position = value.toPointF();
    return true;
}

bool getUIElementFrame(QRectF& frame, const AccessibilityElement& element)
{
    QSizeF size = frame.size();
    const bool sized = getUIElementSize(size, element);
    frame.setSize(size);
    QPointF position = frame.topLeft();
    const bool placed = getUIElementPosition(position, element);
    frame.moveTopLeft(position);
    return sized && placed;
}

QRect uiElementFrameRect(const AccessibilityElement& element)
{
    QRectF frame;
    if (!getUIElementFrame(frame, element))
        return QRect(QPoint(0, 0), QPoint(-1, -1));
    const int x = int(frame.x()), y = int(frame.y());
    return QRect(QPoint(x, y), QPoint(x + int(frame.width()) - 1, y + int(frame.height()) - 1));
}

QPoint uiElementPosition(const AccessibilityElement& element)
{
    QPointF position;
    if (!getUIElementPosition(position, element))
        return QPoint(0, 0);
    return QPoint(int(position.x()), int(position.y()));
}

QList<AccessibilityElement> copyUIElementChildren(const AccessibilityElement& element)
{
    QVariant value;
    if (!readValue(element, QStringLiteral("AXChildren"), &value))
        return {};
    return value.value<QList<AccessibilityElement>>();
}

int uiElementChildCount(const AccessibilityElement& element)
{
    return copyUIElementChildren(element).size();
}

AccessibilityElement copyChildUIElementWithSubrole(const AccessibilityElement& element, const QString& subrole)
{
    for (const AccessibilityElement& child : copyUIElementChildren(element)) {
        QVariant value;
        if (readValue(child, QStringLiteral("AXSubrole"), &value) && value.userType() == QMetaType::QString
            && value.toString() == subrole) {
            retainUIElement(child);
            return child;
        }
    }
    return AccessibilityElement();
}

AccessibilityElement uiElementWithRoleInArray(const QList<AccessibilityElement>& elements, const QString& role,
                                              int index)
{
    if (index < 0)
        return AccessibilityElement();
    for (const AccessibilityElement& element : elements) {
        if (uiElementRole(element) == role && index-- == 0)
            return element;
    }
    return AccessibilityElement();
}

AccessibilityElement uiElementWithTitleInArray(const QList<AccessibilityElement>& elements, const QString& title)
{
    for (const AccessibilityElement& element : elements) {
        if (uiElementTitle(element) == title)
            return element;
    }
    return AccessibilityElement();
}

AccessibilityElement copyUIElementParent(const AccessibilityElement& element)
{
    return copyUIElementAttribute(element, QStringLiteral("AXParent"));
}

AccessibilityElement copyVerifiedUIElementParent(const AccessibilityElement& element)
{
    UIElementRef parent(copyUIElementParent(element));
    if (parent.isNull() || !childrenContain(parent.get(), element))
        return AccessibilityElement();
    return parent.take();
}

namespace {

// The last element reached by repeated steps, retained; the chain stops where it comes back.
AccessibilityElement topOf(const AccessibilityElement& element,
                           AccessibilityElement (*step)(const AccessibilityElement&))
{
    QSet<quint64> visited;
    retainUIElement(element);
    UIElementRef current(element);
    visited.insert(element.id);
    for (;;) {
        UIElementRef next(step(current.get()));
        if (next.isNull() || visited.contains(next.get().id))
            return current.take();
        visited.insert(next.get().id);
        current.reset(next.take());
    }
}

} // namespace

AccessibilityElement copyUIElementRoot(const AccessibilityElement& element)
{
    return topOf(element, copyUIElementParent);
}

AccessibilityElement copyVerifiedUIElementRoot(const AccessibilityElement& element)
{
    return topOf(element, copyVerifiedUIElementParent);
}

bool uiElementIsDetached(const AccessibilityElement& element)
{
    UIElementRef root(copyUIElementRoot(element));
    return uiElementRole(root.get()) != QLatin1String("AXApplication");
}

bool uiElementIsAncestorOrSelf(const AccessibilityElement& ancestor, const AccessibilityElement& element)
{
    UIElementRef found(climb(element, copyUIElementParent,
                             [&](const AccessibilityElement& current) { return current == ancestor; }));
    return !found.isNull();
}

AccessibilityElement copyUIElementParentWithinSubtree(const AccessibilityElement& root,
                                                      const AccessibilityElement& element)
{
    QSet<quint64> visited;
    return parentWithinSubtree(root, element, visited);
}

bool uiElementSubtreeContains(const AccessibilityElement& root, const AccessibilityElement& element)
{
    UIElementRef parent(copyUIElementParentWithinSubtree(root, element));
    return !parent.isNull();
}

bool uiElementIsAttached(const AccessibilityElement& element)
{
    QSet<quint64> visited;
    retainUIElement(element);
    UIElementRef current(element);
    while (!visited.contains(current.get().id)) {
        visited.insert(current.get().id);
        UIElementRef parent(copyUIElementParent(current.get()));
        if (parent.isNull())
            return true;
        if (!uiElementSubtreeContains(parent.get(), current.get()))
            return false;
        current.reset(parent.take());
    }
    return true;
}

bool uiElementPathFromApplication(const AccessibilityElement& element, QList<AccessibilityElement>& path)
{
    path.clear();
    UIElementRef application(copyUIElementApplication(element));
    if (application.isNull())
        return false;
    QSet<quint64> visited;
    return pathTo(application.get(), element, path, visited);
}

bool logUIElementPath(const AccessibilityElement& target, const AccessibilityElement& root)
{
    QSet<quint64> visited;
    return logPath(target, root, visited);
}

AccessibilityElement copyFocusedUIElement()
{
    UIElementRef systemWide(ax().systemWideElement());
    return copyUIElementAttribute(systemWide.get(), QStringLiteral("AXFocusedUIElement"));
}

AccessibilityElement copyFocusedApplication()
{
    UIElementRef systemWide(ax().systemWideElement());
    return copyUIElementAttribute(systemWide.get(), QStringLiteral("AXFocusedApplication"));
}

AccessibilityElement copyUIElementWindow(const AccessibilityElement& element)
{
    return copyUIElementWindowFrom(element, AccessibilityElement());
}

AccessibilityElement copyUIElementWindowFrom(const AccessibilityElement& element, const AccessibilityElement& candidate)
{
    // The outermost window on the way up wins: a sheet answers the window that holds it.
    QSet<quint64> visited;
    retainUIElement(candidate);
    UIElementRef best(candidate);
    retainUIElement(element);
    UIElementRef current(element);
    while (!current.isNull() && !visited.contains(current.get().id)) {
        visited.insert(current.get().id);
        QVariant role;
        if (!readValue(current.get(), QStringLiteral("AXRole"), &role) || role.userType() != QMetaType::QString)
            return AccessibilityElement();
        if (role.toString() == QLatin1String("AXWindow")) {
            retainUIElement(current.get());
            best.reset(current.get());
        }
        UIElementRef window(copyUIElementAttribute(current.get(), QStringLiteral("AXWindow")));
        if (!window.isNull() && window.get() != current.get())
            current.reset(window.take());
        else
            current.reset(copyUIElementParent(current.get()));
    }
    return best.take();
}

AccessibilityElement copyFocusedWindow()
{
    UIElementRef focused(copyFocusedUIElement());
    if (focused.isNull())
        return AccessibilityElement();
    return copyUIElementWindow(focused.get());
}

AccessibilityElement copySystemUIElementAtPosition(int x, int y)
{
    UIElementRef systemWide(ax().systemWideElement());
    if (systemWide.isNull())
        return AccessibilityElement();
    AccessibilityElement element;
    if (ax().elementAtPosition(systemWide.get(), QPointF(float(x), float(y)), &element) != Accessibility::Success)
        return AccessibilityElement();
    return element;
}

AccessibilityElement copySystemUIElementAtPosition(const QPoint& position)
{
    return copySystemUIElementAtPosition(position.x(), position.y());
}

AccessibilityElement copyWindowUnderCursor()
{
    UIElementRef element(copySystemUIElementAtPosition(QCursor::pos()));
    if (element.isNull())
        return AccessibilityElement();
    return copyUIElementWindow(element.get());
}

bool uiElementIsFocusedWindow(const AccessibilityElement& window)
{
    UIElementRef focused(copyFocusedWindow());
    return !focused.isNull() && focused.get() == window;
}

} // namespace vorntuio
