#pragma once

#include "platform/workspace.h"
#include "platform/x11/ewmh.h"

// Who owns a top-level window: its process (_NET_WM_PID), the process's executable (/proc), and
// the application's identity: the desktop-file id that names its window class or its executable,
// else the executable's name, else the window class. The name is the desktop entry's, else the
// identity. A window without a pid, or whose process has gone, keeps pid 0.
RunningApplication applicationOfWindow(const Ewmh& ewmh, Ewmh::WindowId window);

// The executable of a process of this user (the target of /proc/<pid>/exe), else the process's
// name (/proc/<pid>/comm); empty when the process has gone.
QString executableOfProcess(qint64 pid, bool* fullPath);
