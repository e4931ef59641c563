#pragma once

// Finding the element under a desktop point, element kinds and the climbs to them, a search
// with the caller's test, the same-application and same-window tests and window actions.

#include "vorn-tuio/accessibility/uielementref.h"

#include <QPoint>
#include <QString>
#include <QVariant>

namespace vorntuio {

AccessibilityElement copyUIElementAtPositionBySearchingApplication(const AccessibilityElement& application,
                                                                   const QPoint& position);
// Never this process's own windows.
AccessibilityElement copyUIElementAtPositionBySearchingWindowOwner(const QPoint& position);
AccessibilityElement copyUIElementAtPosition(const QPoint& position);
// Kinds "menu item" and "window".
bool uiElementIsOfKind(const AccessibilityElement& element, const QString& kind);
AccessibilityElement copyUIElementOrAncestorOfKind(const AccessibilityElement& element, const QString& kind);
AccessibilityElement copyUIElementOfKindAtPosition(const QPoint& position, const QString& kind);
AccessibilityElement copyActionableUIElementOrAncestor(const AccessibilityElement& element);

using UIElementPredicate = bool (*)(const AccessibilityElement& element, void* context);
// The start's subtree first, then each parent's unseen part, up to the root; each element tested
// once.
AccessibilityElement copyUIElementMatching(const AccessibilityElement& start, UIElementPredicate predicate,
                                           void* context);

bool UIElementsAreFromSameApplication(const AccessibilityElement& first, const AccessibilityElement& second);
enum WindowRelation { DifferentWindows = 0, SameWindow = 1, WindowUnknown = 2 };
int UIElementsAreInSameWindow(const AccessibilityElement& first, const AccessibilityElement& second);

AccessibilityElement copyWindowTitleBarButton(const AccessibilityElement& window, const QString& buttonAttribute,
                                              const QString& buttonSubrole);
// An empty fallback attribute or an invalid value: no fallback.
void pressWindowTitleBarButton(const AccessibilityElement& window, const QString& buttonAttribute,
                               const QString& buttonSubrole, const QString& fallbackAttribute = QString(),
                               const QVariant& fallbackValue = QVariant());
void performFocusedWindowAction(const QString& buttonAttribute, const QString& buttonSubrole,
                                const QString& fallbackAttribute = QString(), const QVariant& fallbackValue = QVariant());
void bringUIElementApplicationToFront(const AccessibilityElement& element);

} // namespace vorntuio
