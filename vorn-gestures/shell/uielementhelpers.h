#pragma once

// Walks of the accessibility tree that the gestures app's actions share.

#include "platform/accessibility.h"

// The window that holds the element: the outermost element of role "AXWindow" on the way up
// (each step its AXWindow, else its AXParent), the element itself included; null when there is
// none or a role on the way cannot be read.
AccessibilityElement copyUIElementWindow(const AccessibilityElement& element);
// The element's first child whose text attribute equals text; null when none.
AccessibilityElement copyChildUIElementWithAttribute(const AccessibilityElement& element, const QString& attribute,
                                                     const QString& text);
// The element itself or its nearest AXParent ancestor with the role; null when none.
AccessibilityElement copyAncestorUIElementWithRole(const AccessibilityElement& element, const QString& role);
// The element's first child whose AXSubrole is subrole; null when none.
AccessibilityElement copyChildUIElementWithSubrole(const AccessibilityElement& element, const QString& subrole);
// The element or one of its AXParent ancestors has the AXRole role.
bool uiElementHasAncestorWithRole(const AccessibilityElement& element, const QString& role);

// An element attribute (null when the attribute holds none) and the AXChildren list.
AccessibilityElement elementAttribute(const AccessibilityElement& element, const QString& attribute,
                                      int* error = nullptr);
QList<AccessibilityElement> elementChildren(const AccessibilityElement& element, int* error = nullptr);
QString textAttribute(const AccessibilityElement& element, const QString& attribute);
