#pragma once

// The on-screen keyboards for tests: none open, every show, hide and tap recorded; a tap answers
// with the value below. Put in place for its lifetime.

#include "fakeshellcalls.h"

#include "vorn-gestures/shell/shellkeyboards.h"

class FakeShellKeyboards : public ShellKeyboards
{
public:
    explicit FakeShellKeyboards(FakeShellCalls& calls) : theCalls(calls) { ShellKeyboards::setInstance(this); }
    ~FakeShellKeyboards() override { ShellKeyboards::setInstance(nullptr); }

    KeyboardViewerTapResult keyboardViewerTapResult = 0;

    KeyboardViewerTapResult handleKeyboardViewerTap(const QPoint& point) override
    {
        theCalls.record(QStringLiteral("handleKeyboardViewerTap %1 %2").arg(point.x()).arg(point.y()));
        return keyboardViewerTapResult;
    }
    bool isKeyboardViewerOpen() override { return false; }
    void displayKeyboardViewer() override { theCalls.record(QStringLiteral("displayKeyboardViewer")); }
    void dismissKeyboardViewer() override { theCalls.record(QStringLiteral("dismissKeyboardViewer")); }
    bool isKeyUpVisible() override { return false; }
    void showKeyUp() override { theCalls.record(QStringLiteral("showKeyUp")); }
    void hideKeyUp() override { theCalls.record(QStringLiteral("hideKeyUp")); }
    bool isAccessibilityKeyboardEnabled() override { return false; }
    void showAccessibilityKeyboard() override { theCalls.record(QStringLiteral("showAccessibilityKeyboard")); }
    void hideAccessibilityKeyboard() override { theCalls.record(QStringLiteral("hideAccessibilityKeyboard")); }

private:
    FakeShellCalls& theCalls;
};
