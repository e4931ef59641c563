#pragma once

// The temporary override of the system's swipe-between-pages setting while the gesture engine's
// own swipes are in use ("override swipe between pages" and its wanted value). One lock serialises
// the engine thread's override with the restore at shutdown.

bool systemSwipeBetweenPagesValue();
// Saves the system value and writes the wanted one; nothing when off, already active, or equal.
void overrideSwipeBetweenPages();
// Writes the saved value back; nothing when no override is active.
void restoreSwipeBetweenPages();
