#pragma once

// The system settings the app changes while it runs and puts back: the inking pane and the
// swipe between pages.

#include "vorn-gestures/shell/shellpart.h"

class ShellSystemSettings : public ShellPart<ShellSystemSettings>
{
public:
    virtual ~ShellSystemSettings() = default;

    virtual void installInkingPrefPane() = 0;
    virtual void removeInkingPrefPane() = 0;
    virtual void overrideSwipeBetweenPages() = 0;
    virtual void restoreSwipeBetweenPages() = 0;
};
