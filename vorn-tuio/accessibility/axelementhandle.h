#pragma once

#include "vorn-tuio/accessibility/uielementref.h"

#include <QPoint>
#include <QRect>
#include <QSet>
#include <QString>

#include <memory>

namespace vorntuio {

// One accessibility element held as a value, with the desktop point it was looked up at. Each
// handle holds its own retain: copies share the element, and it is released once per holder.
class AXElementHandle
{
public:
    AXElementHandle();
    // The element at position; with allowed identifiers, only one of those applications; with a
    // kind, widened to the nearest element of it; actionable, to the nearest with an action.
    AXElementHandle(const QPoint& position, const QString& kind, bool actionable,
                    const QSet<QString>& allowedBundleIdentifiers);
    AXElementHandle(const AXElementHandle& other);
    AXElementHandle& operator=(const AXElementHandle& other);
    ~AXElementHandle();

    static AXElementHandle focusedWindow();
    static AXElementHandle windowUnderCursor();

    AXElementHandle parent() const;
    AXElementHandle ancestorOrSelfOfKind(const QString& kind) const;

    bool isNull() const;
    // Retained once more for the caller; null when there is none.
    AccessibilityElement copyElement() const;
    // Takes over the retain of element (null: none).
    void reset(const AccessibilityElement& element = AccessibilityElement());
    QRect frame() const;
    QPoint screenPosition() const;
    void setScreenPosition(const QPoint& position);

    // Equal only when both hold an element and the elements are equal.
    bool operator==(const AXElementHandle& other) const;
    bool operator!=(const AXElementHandle& other) const;

    void debugDump() const;

private:
    struct Data
    {
        AccessibilityElement element;
    };
    std::unique_ptr<Data> data;
    QPoint theScreenPosition;
};

} // namespace vorntuio
