#pragma once

// kbdviewer: opens the system's Keyboard Viewer by selecting its input source, which the user
// must have enabled among the keyboard input sources.
struct KeyboardViewer
{
    // Returns the exit status: 0 when the source was found and selected, 1 when it is not
    // available or its keyboard could not be reached (onboard did not start or did not answer);
    // the reason is also written to the system log and to standard error.
    static int show();
};
