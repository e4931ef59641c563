#pragma once

// The Accessibility permission of the gestures app and the element functions its actions share.
// Failed Accessibility calls give null, false, an empty text or the empty rectangle (0, 0, -1,
// -1); nothing is thrown. The basic attribute reads are in shell/uielementhelpers.h.

#include "vorn-gestures/shell/uielementhelpers.h"

#include <QObject>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QStringList>

#include <functional>

// Before macOS 10.9 the global switch for assistive devices, from 10.9 this process's trust.
bool isAccessibilityEnabled();
// Asks the user to grant the permission: the system's prompt (from 10.9), else the switch.
void requestAccessibilityPermission();
void promptForAccessibilityTrust();
void enableAssistiveDevicesWithAppleScript();
// Writes "gesture accessibility disabled signal" (1 without the permission, 0 with it); without
// it, checks every intervalMs and clears the signal once the permission is granted.
void watchAccessibilityPermission(int intervalMs = 1500);
// The one request after installation ("gesture showed accessibility dialog").
void enableAccessibilityOnceAfterInstallation();
// A request when "gesture accessibility show dialog signal" is 1 (then reset to 0).
void handleAccessibilityDialogSignal();

AccessibilityElement copyUIElementAtPosition(int x, int y, const AccessibilityElement& root);
AccessibilityElement copyUIElementAtScreenPosition(int x, int y);
AccessibilityElement copyUIElementParent(const AccessibilityElement& element);
AccessibilityElement copyFocusedUIElement();
bool uiElementHasBundleIdentifier(const AccessibilityElement& element, const QString& bundleIdentifier);
bool uiElementSupportsPress(const AccessibilityElement& element);
bool uiElementSupportsPressOrOpen(const AccessibilityElement& element);
// A menu item with one child, or a menu bar item while a menu of the active application is open.
bool isMenuHoverTarget(const AccessibilityElement& element);
bool getUIElementSize(const AccessibilityElement& element, QSizeF& size);
// From AXPosition and AXSize; true only when both are read.
bool getUIElementFrame(const AccessibilityElement& element, QRectF& frame);
// Inclusive integer rectangles of the frame (AXPosition and AXSize, or AXFrame).
QRect uiElementRect(const AccessibilityElement& element);
QRect uiElementFrameRect(const AccessibilityElement& element);
// The text of the attribute without U+FFFC; empty when unreadable.
QString uiElementStringAttribute(const AccessibilityElement& element, const QString& attribute);
QString uiElementRole(const AccessibilityElement& element);
QString uiElementDescription(const AccessibilityElement& element);
QList<AccessibilityElement> copyUIElementChildren(const AccessibilityElement& element);
QList<AccessibilityElement> copyUIElementChildrenWithRole(const AccessibilityElement& element, const QString& role);
// "<role description>, (x, y) (w x h), <title or value>" for logs; "null pointer" for none.
QString uiElementLogText(const AccessibilityElement& element);
qint64 windowOwnerPidAtPosition(int x, int y);
qint64 focusedApplicationPid();

// Brings the window under the point to the front. True when that is under way: done then runs on
// the calling thread (which needs an event loop) once the window's application is frontmost; it
// never runs when that takes more than timeoutMs.
bool activateWindowUnderScreenPosition(int x, int y, std::function<void()> done, int timeoutMs = 5000);
