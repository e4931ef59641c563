#pragma once

// The waits of the commands that Ctrl+C may end (rununtilctrlc).

// Sleeps for ms in steps of at most 50 ms; false as soon as Ctrl+C has been pressed (also
// before the first step).
bool SleepUnlessInterrupted(int ms);

// The monitors' loop until Ctrl+C: pending Qt events, then a 1 ms sleep.
void RunUntilCtrlC();

// Reads one character from standard input, as "press enter" asks; the end of the input counts
// as one. False when Ctrl+C came first.
bool WaitForEnter();
