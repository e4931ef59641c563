#include "vorn-gestures/services/clicknearest.h"

#include "platform/displaylist.h"
#include "vorn-gestures/services/accessibilityelements.h"
#include "vorn-gestures/services/gesturepreferences.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QtDebug>

#include <algorithm>
#include <cmath>

namespace {
constexpr double kCellDiagonal = 9.899494936611665; // 7 * sqrt(2)
constexpr int kGridStep = 7;
constexpr int kMaxDisplays = 64;

const QSet<QString>& clickableRoles()
{
    static const QSet<QString> roles = {
        QStringLiteral("AXButton"),    QStringLiteral("AXRadioButton"), QStringLiteral("AXCheckBox"),
        QStringLiteral("AXPopUpButton"), QStringLiteral("AXMenuButton"), QStringLiteral("AXComboBox"),
        QStringLiteral("AXIncrementor"), QStringLiteral("AXTextField"), QStringLiteral("AXTextArea"),
        QStringLiteral("AXLink"),
    };
    return roles;
}

AccessibilityElement probe(const Vector2D& point)
{
    return copyUIElementAtPosition(int(point.x), int(point.y), Accessibility::instance().systemWideElement());
}

// The display holding the point, as an index of the display list; -1 for none.
int displayOf(const QList<DisplayInfo>& displays, const QPointF& point)
{
    for (int i = 0; i < displays.size() && i < kMaxDisplays; ++i) {
        if (QRectF(displays.at(i).geometry).contains(point))
            return i;
    }
    return -1;
}

// The roles from the element up, and whether the walk ended in a web area.
QStringList collectRolesBelowWebArea(const AccessibilityElement& element, bool* inWebArea)
{
    QStringList roles;
    *inWebArea = false;
    AccessibilityElement current = element;
    for (int depth = 0; !current.isNull() && depth < 64; ++depth) {
        QVariant role;
        if (Accessibility::instance().copyAttributeValue(current, QStringLiteral("AXRole"), &role) != Accessibility::Success
            || role.userType() != QMetaType::QString)
            break;
        const QString text = role.toString();
        if (text == QLatin1String("AXWebArea")) {
            *inWebArea = true;
            break;
        }
        roles.append(text);
        if (text == QLatin1String("AXWindow"))
            break;
        current = copyUIElementParent(current);
    }
    return roles;
}

}

QList<Vector2D> searchOffsets(int step, double maximumRadius)
{
    QList<Vector2D> offsets;
    const int n = int(maximumRadius / step);
    const double limit = maximumRadius * maximumRadius;
    for (int i = -n; i <= n; ++i) {
        for (int j = -n; j <= n; ++j) {
            const Vector2D offset{double(i * step), double(j * step)};
            if ((i != 0 || j != 0) && offset.lengthSquared() <= limit)
                offsets.append(offset);
        }
    }
    std::stable_sort(offsets.begin(), offsets.end(),
                     [](const Vector2D& a, const Vector2D& b) { return a.lengthSquared() < b.lengthSquared(); });
    return offsets;
}

bool isUIElementClickable(const AccessibilityElement& element)
{
    Accessibility& ax = Accessibility::instance();
    QVariant role;
    if (ax.copyAttributeValue(element, QStringLiteral("AXRole"), &role) != Accessibility::Success
        || role.userType() != QMetaType::QString)
        return false;
    const QString text = role.toString();
    if (text == QLatin1String("AXMenu") || text == QLatin1String("AXGroup"))
        return false;
    if (text == QLatin1String("AXTextField") || text == QLatin1String("AXTextArea"))
        return true;
    QVariant enabled;
    if (ax.copyAttributeValue(element, QStringLiteral("AXEnabled"), &enabled) == Accessibility::Success
        && enabled.userType() == QMetaType::Bool && !enabled.toBool())
        return false;
    QSizeF size;
    if (!getUIElementSize(element, size) || size.width() > 10000 || size.height() > 10000)
        return false;
    bool inWebArea = false;
    const QStringList roles = collectRolesBelowWebArea(element, &inWebArea);
    if (!inWebArea)
        return uiElementSupportsPressOrOpen(element);
    for (const QString& collected : roles) {
        if (clickableRoles().contains(collected))
            return true;
    }
    return false;
}

bool uiElementNeedsRegularClick(const AccessibilityElement& element)
{
    QVariant role;
    if (Accessibility::instance().copyAttributeValue(element, QStringLiteral("AXRole"), &role) != Accessibility::Success
        || role.userType() != QMetaType::QString)
        return false;
    const QString text = role.toString();
    if (text == QLatin1String("AXTextField") || text == QLatin1String("AXTextArea"))
        return true;
    if (uiElementHasBundleIdentifier(element, QStringLiteral("com.apple.KeyboardViewer")))
        return true;
    return text == QLatin1String("AXGroup")
           && textAttribute(element, QStringLiteral("AXRoleDescription")).compare(QLatin1String("channel strip"),
                                                                                  Qt::CaseInsensitive)
                  == 0;
}

ClickCandidate closestCandidate(const QList<ClickCandidate>& candidates, const Vector2D& touch)
{
    if (candidates.size() == 1)
        return candidates.first();
    QList<ClickCandidate> remaining = candidates;
    const double distance = touch.distanceTo(remaining.first().hitPoint);
    double lo = 0.0, hi = 1.0;
    while ((hi - lo) * distance > 1.0) {
        const double mid = (lo + hi) / 2.0;
        QList<ClickCandidate> kept;
        for (const ClickCandidate& candidate : qAsConst(remaining)) {
            if (probe(touch + (candidate.hitPoint - touch) * mid) == candidate.element)
                kept.append(candidate);
        }
        if (kept.isEmpty()) {
            lo = mid;
            continue;
        }
        remaining = kept;
        if (remaining.size() == 1)
            break;
        hi = mid;
    }
    return remaining.first();
}

QRectF adjustMenuBarItemFrame(const QString& role, const QRectF& frame, const Vector2D& hitPoint)
{
    if (role != QLatin1String("AXMenuBarItem"))
        return frame;
    const QList<DisplayInfo> displays = DisplayList::instance().activeDisplays();
    const int pointDisplay = displayOf(displays, hitPoint.toPointF());
    const int frameDisplay = displayOf(displays, frame.topLeft());
    if (pointDisplay < 0 || frameDisplay < 0 || pointDisplay == frameDisplay)
        return frame;
    const QPoint delta = displays.at(pointDisplay).geometry.topLeft() - displays.at(frameDisplay).geometry.topLeft();
    qDebug() << "= Adjusting UI element due to multiple monitors. dx:" << delta.x() << " dy:" << delta.y();
    return frame.translated(delta);
}

bool findClickPointInUIElement(const AccessibilityElement& element, const Vector2D& hitPoint, Vector2D& point)
{
    QRectF frame;
    if (!getUIElementFrame(element, frame))
        return false;
    const QString role = uiElementRole(element);
    if (role.isEmpty())
        return false;
    frame = adjustMenuBarItemFrame(role, frame, hitPoint);
    double x = frame.x(), y = frame.y(), w = frame.width(), h = frame.height();
    if (role == QLatin1String("AXButton")) {
        if (w - 5 < 12) {
            x += (w - 5) / 2;
            w = 5;
        } else {
            x += 6;
            w -= 12;
        }
        const int a = int(std::ceil(h / 6)), b = int(std::ceil(h / 4));
        if (h - 5 >= a + b) {
            y += a;
            h -= a + b;
        } else {
            y += (h - 5) / 2;
            h = 5;
        }
    }
    if (hitPoint.x >= x && hitPoint.x <= x + w && hitPoint.y >= y && hitPoint.y <= y + h) {
        point = hitPoint;
        return true;
    }
    const QList<DisplayInfo> displays = DisplayList::instance().activeDisplays();
    const Vector2D centre{x + w / 2, y + h / 2};
    if (displayOf(displays, centre.toPointF()) >= 0 && probe(centre) == element) {
        point = centre;
        return true;
    }
    int nx = 0, ny = 0;
    bool frozenX = false, frozenY = false;
    for (int level = 0; level <= 8; ++level) {
        const int n = 2 << level;
        if (!frozenX)
            nx = n;
        if (!frozenY)
            ny = n;
        for (int i = 0; i <= nx; ++i) {
            for (int j = 0; j <= ny; ++j) {
                // Points of earlier levels were tested already.
                if (level > 0 && !((i % 2 == 1 && !frozenX) || (j % 2 == 1 && !frozenY)))
                    continue;
                const Vector2D candidate{x + w * i / nx, y + h * j / ny};
                if (displayOf(displays, candidate.toPointF()) < 0)
                    continue;
                if (probe(candidate) == element) {
                    point = candidate;
                    return true;
                }
            }
        }
        if (!frozenX && w / (2.0 * n) < 2.0)
            frozenX = true;
        if (!frozenY && h / (2.0 * n) < 2.0)
            frozenY = true;
        if (frozenX && frozenY)
            break;
    }
    return false;
}

bool findNearestClickableUIElement(const Vector2D& touch, double radius, AccessibilityElement& element,
                                   Vector2D& clickPoint, bool& pointFound)
{
    pointFound = false;
    if (!isAccessibilityEnabled()) {
        qDebug() << "Cannot click nearby UI elements if accessibility is disabled.";
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    qDebug().noquote() << "= Searching for nearby UI elements to screen pos: (" << touch.x << "," << touch.y << ")";

    const AccessibilityElement direct = probe(touch);
    if (!direct.isNull()) {
        if (uiElementNeedsRegularClick(direct)) {
            qDebug() << "= Clicked on an element that needs regular clicks (like a text field)... not searching for "
                        "nearest elements";
            return false;
        }
        if (isUIElementClickable(direct)) {
            qDebug() << "= Clicked directly on a clickable UI element";
            element = direct;
            pointFound = findClickPointInUIElement(direct, touch, clickPoint);
            return true;
        }
    }

    const QList<Vector2D> offsets = searchOffsets(kGridStep, radius + kCellDiagonal);
    const int timeoutMs = getGesturePreference("click nearest timeout", HXPrefTypeInt).toInt();
    qDebug() << "timeoutMS:" << timeoutMs;
    QHash<quint64, bool> clickable;
    QList<ClickCandidate> candidates;
    for (int k = 0; k < offsets.size(); ++k) {
        if (clock.elapsed() > timeoutMs) {
            qWarning() << "Warning: search for nearest clickable UI element took too long. Will simply click under touch.";
            return false;
        }
        const Vector2D point = touch + offsets.at(k);
        const AccessibilityElement hit = probe(point);
        if (!hit.isNull()) {
            auto known = clickable.constFind(hit.id);
            if (known == clickable.constEnd())
                known = clickable.insert(hit.id, isUIElementClickable(hit));
            const bool alreadyFound = std::any_of(candidates.cbegin(), candidates.cend(),
                                                  [&](const ClickCandidate& c) { return c.element == hit; });
            if (known.value() && !alreadyFound)
                candidates.append({hit, point});
        }
        // Finish the ring on which the first candidate appeared.
        if (!candidates.isEmpty()
            && (k + 1 >= offsets.size()
                || offsets.at(k + 1).lengthSquared() - 0.0000001 > offsets.at(k).lengthSquared()))
            break;
    }
    if (candidates.isEmpty()) {
        qDebug() << "= No nearby clickable UI element";
        return false;
    }
    const ClickCandidate best = closestCandidate(candidates, touch);
    if (candidates.size() >= 2) {
        qDebug() << "= Nearby interesting UI elements:";
        for (const ClickCandidate& candidate : qAsConst(candidates))
            qDebug().noquote() << "=   " + uiElementLogText(candidate.element);
    } else {
        qDebug() << "= Only one nearby interesting UI element";
    }
    element = best.element;
    qDebug().noquote() << "= Closest UI element:" << uiElementLogText(best.element);
    if (uiElementNeedsRegularClick(best.element)) {
        qDebug() << "= Clicked near an element that needs normal clicks (like a text field)... not clicking nearest "
                    "element";
        pointFound = true;
        clickPoint = touch;
        return true;
    }
    pointFound = findClickPointInUIElement(best.element, best.hitPoint, clickPoint);
    return true;
}
