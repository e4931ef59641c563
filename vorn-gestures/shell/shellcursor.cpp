#include "vorn-gestures/shell/shellcursor.h"

bool ShellCursor::rehideCursorIfVisible()
{
    return false;
}
