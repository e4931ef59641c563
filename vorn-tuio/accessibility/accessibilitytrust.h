#pragma once

// Whether the TUIO app may use the accessibility interface, asking the user for it, and the
// system's Accessibility privacy settings.

namespace vorntuio {

// Before macOS 10.9 the switch for assistive devices, from 10.9 this process's trust; no prompt.
bool isAccessibilityEnabled();
// Runs the System Events script that turns the switch on; false when the script failed.
bool enableAccessibilityThroughAppleScript();
// The interactive switch before 10.9: nothing when already on, else the script and, when that
// did not turn it on, a message box.
void enableAccessForAssistiveDevices();
// From 10.9 the system's trust prompt, before it the switch above.
void requestAccessibilityPermission();
void openAccessibilityPreferences();

// The trust checks read the macOS release once; a test that changes it forgets the first read.
void forgetAccessibilityVersion();

} // namespace vorntuio
