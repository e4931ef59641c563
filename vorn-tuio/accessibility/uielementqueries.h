#pragma once

// Reading one accessibility element as Qt values and walking the element tree. Unreadable
// attributes give the empty text, false, (0, 0), the null rectangle, 0 or null; nothing is
// reported. Walks keep the elements they met, so a tree whose links lead back ends.

#include "vorn-tuio/accessibility/uielementref.h"

#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace vorntuio {

// The attribute's text without U+FFFC; empty when unreadable or not a text.
QString uiElementStringAttribute(const AccessibilityElement& element, const QString& attribute);
QString uiElementTitle(const AccessibilityElement& element);
QString uiElementRole(const AccessibilityElement& element);
// "AXButton: 'OK'", or the role alone without a title.
QString uiElementTitleAndRole(const AccessibilityElement& element);
// "<role description>, (x, y) (w x h), <name> pid:<pid>" for logs.
QString uiElementDescription(const AccessibilityElement& element);
QString uiElementBundleIdentifier(const AccessibilityElement& element);
QString uiElementExecutableName(const AccessibilityElement& element);
AccessibilityElement copyUIElementApplication(const AccessibilityElement& element);
bool uiElementIsApplication(const AccessibilityElement& element);

bool getUIElementSize(QSizeF& size, const AccessibilityElement& element);
bool getUIElementPosition(QPointF& position, const AccessibilityElement& element);
// Size, then position; true only when both were read.
bool getUIElementFrame(QRectF& frame, const AccessibilityElement& element);
// Inclusive, each part truncated; null (0, 0, -1, -1) when unreadable.
QRect uiElementFrameRect(const AccessibilityElement& element);
QPoint uiElementPosition(const AccessibilityElement& element);

// AXChildren (empty when unreadable); the list's elements are borrowed.
QList<AccessibilityElement> copyUIElementChildren(const AccessibilityElement& element);
int uiElementChildCount(const AccessibilityElement& element);
AccessibilityElement copyChildUIElementWithSubrole(const AccessibilityElement& element, const QString& subrole);
// Borrowed: the index-th entry (from 0) with the role, the first with the title.
AccessibilityElement uiElementWithRoleInArray(const QList<AccessibilityElement>& elements, const QString& role,
                                              int index);
AccessibilityElement uiElementWithTitleInArray(const QList<AccessibilityElement>& elements, const QString& title);

AccessibilityElement copyUIElementParent(const AccessibilityElement& element);
// The parent only when its AXChildren hold the element.
AccessibilityElement copyVerifiedUIElementParent(const AccessibilityElement& element);
AccessibilityElement copyUIElementRoot(const AccessibilityElement& element);
AccessibilityElement copyVerifiedUIElementRoot(const AccessibilityElement& element);
bool uiElementIsDetached(const AccessibilityElement& element);
bool uiElementIsAncestorOrSelf(const AccessibilityElement& ancestor, const AccessibilityElement& element);
// The element of root's subtree (root included) whose AXChildren hold element; null when element
// is not below root.
AccessibilityElement copyUIElementParentWithinSubtree(const AccessibilityElement& root,
                                                      const AccessibilityElement& element);
bool uiElementSubtreeContains(const AccessibilityElement& root, const AccessibilityElement& element);
bool uiElementIsAttached(const AccessibilityElement& element);
// The elements from the element's application element down to its parent, each retained; false
// when the element is not in that application's tree.
bool uiElementPathFromApplication(const AccessibilityElement& element, QList<AccessibilityElement>& path);
// Logs the descriptions from target up to root (target first) when target is root or below it.
bool logUIElementPath(const AccessibilityElement& target, const AccessibilityElement& root);

AccessibilityElement copyFocusedUIElement();
AccessibilityElement copyFocusedApplication();
// The outermost window on the way up; null when a role on the way cannot be read.
AccessibilityElement copyUIElementWindow(const AccessibilityElement& element);
AccessibilityElement copyUIElementWindowFrom(const AccessibilityElement& element,
                                             const AccessibilityElement& candidate);
AccessibilityElement copyFocusedWindow();
AccessibilityElement copySystemUIElementAtPosition(int x, int y);
AccessibilityElement copySystemUIElementAtPosition(const QPoint& position);
AccessibilityElement copyWindowUnderCursor();
bool uiElementIsFocusedWindow(const AccessibilityElement& window);

} // namespace vorntuio
