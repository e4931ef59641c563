#pragma once

// The system settings for tests: every change recorded. Put in place for its lifetime.

#include "fakeshellcalls.h"

#include "vorn-gestures/shell/shellsystemsettings.h"

class FakeShellSystemSettings : public ShellSystemSettings
{
public:
    explicit FakeShellSystemSettings(FakeShellCalls& calls) : theCalls(calls) { ShellSystemSettings::setInstance(this); }
    ~FakeShellSystemSettings() override { ShellSystemSettings::setInstance(nullptr); }

    void installInkingPrefPane() override { theCalls.record(QStringLiteral("installInkingPrefPane")); }
    void removeInkingPrefPane() override { theCalls.record(QStringLiteral("removeInkingPrefPane")); }
    void overrideSwipeBetweenPages() override { theCalls.record(QStringLiteral("overrideSwipeBetweenPages")); }
    void restoreSwipeBetweenPages() override { theCalls.record(QStringLiteral("restoreSwipeBetweenPages")); }

private:
    FakeShellCalls& theCalls;
};
