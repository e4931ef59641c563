#pragma once

// The platform services that the TUIO app asks, faked for as long as the object lives: no
// process runs, no application is in front, the cursor only records.

#include "platformfakes.h"

struct TuioPlatformFakes
{
    FakeProcessTable processes;
    FakeWorkspace workspace;
    RecordingCursorControl cursor;
    RecordingLoginItems loginItems;
    ScopedPlatformFake<ProcessTable> processGuard{&processes};
    ScopedPlatformFake<Workspace> workspaceGuard{&workspace};
    ScopedPlatformFake<CursorControl> cursorGuard{&cursor};
    ScopedPlatformFake<LoginItems> loginItemsGuard{&loginItems};
};
