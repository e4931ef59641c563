#pragma once

// The whole shell: every part the gestures app's input and output sides ask of it. The app's
// shell implements them all; a test's fake may implement only some.

#include "vorn-gestures/shell/shellcontroller.h"
#include "vorn-gestures/shell/shellcursor.h"
#include "vorn-gestures/shell/shelldesktop.h"
#include "vorn-gestures/shell/shellkeyboards.h"
#include "vorn-gestures/shell/shellpreferences.h"
#include "vorn-gestures/shell/shellpressurecalibration.h"
#include "vorn-gestures/shell/shellprocess.h"
#include "vorn-gestures/shell/shellsystemsettings.h"

#include <cstddef>
#include <type_traits>

class GestureShell
{
public:
    GestureShell() = delete;

    // Puts in place each part the shell implements and takes away the others, so that no part
    // of an earlier shell stays behind; null takes every part away. The caller keeps ownership.
    template <class Shell>
    static void setInstance(Shell* shell)
    {
        put<ShellPreferences>(shell);
        put<ShellController>(shell);
        put<ShellProcess>(shell);
        put<ShellCursor>(shell);
        put<ShellDesktop>(shell);
        put<ShellKeyboards>(shell);
        put<ShellSystemSettings>(shell);
        put<ShellPressureCalibration>(shell);
    }
    static void setInstance(std::nullptr_t) { setInstance<GestureShell>(nullptr); }

private:
    template <class Part, class Shell>
    static void put(Shell* shell)
    {
        if constexpr (std::is_base_of_v<Part, Shell>)
            Part::setInstance(shell);
        else
            Part::setInstance(nullptr);
    }
};
