#pragma once

// Aiming a touch's click at the nearest clickable element around it, through the Accessibility
// interface: rings of probes on a 7-pixel grid out to the radius, the candidate whose area
// reaches closest to the finger, and a point inside it that really hits it. Bounded by the
// gesture preference "click nearest timeout" (ms); runs on the event-posting thread.

#include "platform/accessibility.h"
#include "vorn-gestures/recognition/vector2d.h"

#include <QList>
#include <QRectF>
#include <QString>

struct ClickCandidate
{
    AccessibilityElement element;
    Vector2D hitPoint;
};

// True with the element to click; the click point is valid only when pointFound.
bool findNearestClickableUIElement(const Vector2D& touch, double radius, AccessibilityElement& element,
                                   Vector2D& clickPoint, bool& pointFound);
bool isUIElementClickable(const AccessibilityElement& element);
// Text fields and areas, the Keyboard Viewer's keys and channel strips take a plain click.
bool uiElementNeedsRegularClick(const AccessibilityElement& element);
// The grid offsets within maximumRadius, nearest first, without (0, 0).
QList<Vector2D> searchOffsets(int step, double maximumRadius);
ClickCandidate closestCandidate(const QList<ClickCandidate>& candidates, const Vector2D& touch);
bool findClickPointInUIElement(const AccessibilityElement& element, const Vector2D& hitPoint, Vector2D& point);
// A menu bar item's frame as the display of the point sees it, with several displays.
QRectF adjustMenuBarItemFrame(const QString& role, const QRectF& frame, const Vector2D& hitPoint);
