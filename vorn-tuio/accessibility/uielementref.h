#pragma once

// Element references of the TUIO app's accessibility functions. Functions named copy… hand out
// an element retained for the caller, who gives it back with releaseUIElement; elements picked
// out of a caller's list are borrowed. UIElementRef releases what it holds when it goes.

#include "platform/accessibility.h"

namespace vorntuio {

void retainUIElement(const AccessibilityElement& element);
void releaseUIElement(const AccessibilityElement& element);

class UIElementRef
{
public:
    explicit UIElementRef(const AccessibilityElement& element = AccessibilityElement()) : theElement(element) {}
    ~UIElementRef() { releaseUIElement(theElement); }
    UIElementRef(const UIElementRef&) = delete;
    UIElementRef& operator=(const UIElementRef&) = delete;

    const AccessibilityElement& get() const { return theElement; }
    bool isNull() const { return theElement.isNull(); }
    // Hands the retain on to the caller.
    AccessibilityElement take()
    {
        const AccessibilityElement element = theElement;
        theElement = AccessibilityElement();
        return element;
    }
    void reset(const AccessibilityElement& element)
    {
        releaseUIElement(theElement);
        theElement = element;
    }

private:
    AccessibilityElement theElement;
};

// The element an attribute holds, retained; null when it cannot be read, is absent or is not an
// element. error gets the call's result.
AccessibilityElement copyUIElementAttribute(const AccessibilityElement& element, const QString& attribute,
                                            int* error = nullptr);

} // namespace vorntuio
