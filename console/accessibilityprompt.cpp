#include "console/accessibilityprompt.h"

#include "platform/accessibility.h"

void enableAccessibilityInterface()
{
    Accessibility::instance().isProcessTrusted(true);
}
