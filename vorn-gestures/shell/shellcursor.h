#pragma once

// The cursor: hidden while touches drive the pointer, shown again on mouse movement.

#include "vorn-gestures/shell/shellpart.h"

class ShellCursor : public ShellPart<ShellCursor>
{
public:
    virtual ~ShellCursor() = default;

    virtual void hideCursor() = 0;
    virtual bool isCursorHidden() = 0;
    virtual void showCursor() = 0;
    virtual void startShowingCursorOnMouseMovement() = 0;
    // Hides the cursor again when another process showed it while the shell has it hidden; true
    // when it did.
    virtual bool rehideCursorIfVisible();
};
