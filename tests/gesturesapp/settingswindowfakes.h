#pragma once

// What the gestures app's windows need of the desktop in a test: the app's own shell over fakes
// of accessibility, the workspace, the event taps and the command runner, each in place for the
// fixture's life, a dialog runner that answers, and a temporary root.

#include "dialogfakes.h"
#include "platformfakes.h"
#include "vorn-gestures/app/appgestureshell.h"

#include <QTemporaryDir>

struct SettingsWindowFakes
{
    vorngestures::AppGestureShell theShell;
    FakeAccessibility theAx;
    FakeWorkspace theWorkspace;
    FakeEventTaps theTaps;
    RecordingCommandRunner theRunner;
    AnsweringDialogRunner theDialogs;
    ScopedPlatformFake<Accessibility> theAxGuard{&theAx};
    ScopedPlatformFake<Workspace> theWorkspaceGuard{&theWorkspace};
    ScopedPlatformFake<EventTaps> theTapsGuard{&theTaps};
    ScopedPlatformFake<CommandRunner> theRunnerGuard{&theRunner};
    QTemporaryDir theRoot;
};
