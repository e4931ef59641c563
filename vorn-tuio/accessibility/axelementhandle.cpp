#include "vorn-tuio/accessibility/axelementhandle.h"

#include "vorn-tuio/accessibility/uielementqueries.h"
#include "vorn-tuio/accessibility/uielementsearch.h"

#include <QtDebug>

namespace vorntuio {

namespace {

AXElementHandle handleOf(const AccessibilityElement& element)
{
    AXElementHandle handle;
    handle.reset(element);
    return handle;
}

} // namespace

AXElementHandle::AXElementHandle() : data(std::make_unique<Data>())
{
}

AXElementHandle::AXElementHandle(const QPoint& position, const QString& kind, bool actionable,
                                 const QSet<QString>& allowedBundleIdentifiers)
    : data(std::make_unique<Data>()), theScreenPosition(position)
{
    UIElementRef element(copyUIElementAtPosition(position));
    if (!element.isNull() && !allowedBundleIdentifiers.isEmpty()
        && !allowedBundleIdentifiers.contains(uiElementBundleIdentifier(element.get())))
        element.reset(AccessibilityElement());
    if (!element.isNull() && !kind.isEmpty())
        element.reset(copyUIElementOrAncestorOfKind(element.get(), kind));
    if (!element.isNull() && actionable)
        element.reset(copyActionableUIElementOrAncestor(element.get()));
    data->element = element.take();
}

AXElementHandle::AXElementHandle(const AXElementHandle& other)
    : data(std::make_unique<Data>()), theScreenPosition(other.theScreenPosition)
{
    data->element = other.copyElement();
}

AXElementHandle& AXElementHandle::operator=(const AXElementHandle& other)
{
    if (this != &other) {
        reset(other.copyElement());
        theScreenPosition = other.theScreenPosition;
    }
    return *this;
}

AXElementHandle::~AXElementHandle()
{
    releaseUIElement(data->element);
}

AXElementHandle AXElementHandle::focusedWindow()
{
    return handleOf(copyFocusedWindow());
}

AXElementHandle AXElementHandle::windowUnderCursor()
{
    return handleOf(copyWindowUnderCursor());
}

AXElementHandle AXElementHandle::parent() const
{
    return handleOf(isNull() ? AccessibilityElement() : copyUIElementParent(data->element));
}

AXElementHandle AXElementHandle::ancestorOrSelfOfKind(const QString& kind) const
{
    return handleOf(isNull() ? AccessibilityElement() : copyUIElementOrAncestorOfKind(data->element, kind));
}

bool AXElementHandle::isNull() const
{
    return data->element.isNull();
}

AccessibilityElement AXElementHandle::copyElement() const
{
    retainUIElement(data->element);
    return data->element;
}

void AXElementHandle::reset(const AccessibilityElement& element)
{
    releaseUIElement(data->element);
    data->element = element;
}

QRect AXElementHandle::frame() const
{
    return uiElementFrameRect(data->element);
}

QPoint AXElementHandle::screenPosition() const
{
    return theScreenPosition;
}

void AXElementHandle::setScreenPosition(const QPoint& position)
{
    theScreenPosition = position;
}

bool AXElementHandle::operator==(const AXElementHandle& other) const
{
    return !isNull() && !other.isNull() && data->element == other.data->element;
}

bool AXElementHandle::operator!=(const AXElementHandle& other) const
{
    return !(*this == other);
}

void AXElementHandle::debugDump() const
{
    qDebug() << "  screenPosition:" << theScreenPosition;
    qDebug() << "  data:" << static_cast<const void*>(data.get());
    qDebug() << "  data->element:" << data->element.id;
    qDebug().noquote() << "  element info:" << uiElementTitleAndRole(data->element);
}

} // namespace vorntuio
