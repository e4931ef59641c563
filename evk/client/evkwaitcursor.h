#pragma once

// The busy cursor: each object pushes one wait cursor on the application's override-cursor stack
// and pops it at Done or destruction, whichever comes first. theStackCount is the number of busy
// cursors the framework believes pushed; Pop and Push take them all off and put them back around
// a modal step (the login). Primary thread only.

class EVKWaitCursor
{
public:
    EVKWaitCursor();
    ~EVKWaitCursor();

    EVKWaitCursor(const EVKWaitCursor&) = delete;
    EVKWaitCursor& operator=(const EVKWaitCursor&) = delete;

    // Pops one override cursor (also when the counter is already 0).
    void Done();

    // Pops every counted cursor; returns how many there were.
    static int Pop();
    // Counts n more; the cursor itself is pushed only when none was counted.
    static void Push(int n);

    static int theStackCount;

private:
    bool theDone;
};
