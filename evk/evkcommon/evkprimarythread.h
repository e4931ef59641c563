#pragma once

// The primary thread: the one that called EVKInit. Main objects, the database connection of the
// primary thread and the GUI belong to it.

// Records the calling thread as the primary one (EVKInit does).
void EVKSetPrimaryThread();
// Whether the calling thread is the one that called EVKInit (false everywhere before).
bool EVKIsPrimaryThread();
// Stops the program when the calling thread is not the primary one.
void EVKAssertInPrimaryThread();
