#pragma once

// The cursor position that "reset mouse position" returns to, and the cursor shown again after an
// action. The records go to the event-posting queue; the saved point has its own lock.

// Saves the position when a single contact goes down, unless a return happened within the last
// 40 ms.
void saveMousePositionForReset(double x, double y);
// With "reset mouse position" on and a saved position: a 10 ms wait (in the current generation
// when reuseGeneration), the move back and, with "hide cursor during touches", the show record.
void restoreSavedMousePosition(bool tablet, bool reuseGeneration);
// Shows the cursor again after a one-shot action when the app hid it and "reset mouse position"
// and "hide cursor during touches" are on.
void finishOneShotAction();
