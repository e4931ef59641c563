#pragma once

// The iOS Simulator mode: touches over a Simulator window become its mouse input. One finger is a
// press, drag and release (pressed after 6 pixels or 150 ms, a quick tap at once); two fingers of
// a pinch, rotation or two-finger drag become an Option (mirrored touches) or Option+Shift
// (touches moving together) drag that makes the Simulator's two touches follow the fingers. Only
// queue records are produced. Event-posting thread; without Accessibility nothing happens.

#include "platform/accessibility.h"
#include "vorn-gestures/recognition/gesturerecords.h"

// The Simulator's window under the desktop point, or null.
AccessibilityElement copyIOSSimulatorWindowAt(int x, int y);
// With Accessibility, a Simulator window lies under the point; without it false, and the first
// time a debug line says why.
bool isIOSSimulatorAt(int x, int y);
// The window's content frame (below its 22-pixel title bar); false without a window. An attribute
// that cannot be read leaves its output as it was.
bool iOSSimulatorContentFrame(int x, int y, Vector2D& origin, Vector2D& size);
void simulateTouchesInIOSSimulator(const TouchMap& touches, HXGestureType type, HXGestureState state);
// Back to the state at program load, for tests.
void resetIOSSimulatorMode();
