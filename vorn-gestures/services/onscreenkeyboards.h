#pragma once

// The KeyUp application (bundle id "com.irradiatedsoftware.KeyUp", shown and hidden through its
// application element's AXHidden) and the Accessibility Keyboard (the UniversalAccess functions,
// which this host lacks: each call warns and does nothing).

bool isKeyUpInstalled();
bool isKeyUpVisible();
void showKeyUp();
void hideKeyUp();

bool isAccessibilityKeyboardEnabled();
void setAccessibilityKeyboardEnabled(bool enabled);
void showAccessibilityKeyboard();
void hideAccessibilityKeyboard();
