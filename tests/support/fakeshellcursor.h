#pragma once

// The cursor for tests: its calls recorded, hidden or not as the test says. Put in place for its
// lifetime.

#include "fakeshellcalls.h"

#include "vorn-gestures/shell/shellcursor.h"

class FakeShellCursor : public ShellCursor
{
public:
    explicit FakeShellCursor(FakeShellCalls& calls) : theCalls(calls) { ShellCursor::setInstance(this); }
    ~FakeShellCursor() override { ShellCursor::setInstance(nullptr); }

    bool cursorHidden = false;

    void hideCursor() override { theCalls.record(QStringLiteral("hideCursor")); }
    bool isCursorHidden() override { return cursorHidden; }
    void showCursor() override { theCalls.record(QStringLiteral("showCursor")); }
    void startShowingCursorOnMouseMovement() override
    {
        theCalls.record(QStringLiteral("startShowingCursorOnMouseMovement"));
    }

private:
    FakeShellCalls& theCalls;
};
