#pragma once

#include <QtGlobal>

// What this process posted through XTest, so that its listen-only taps can tell those events
// from the user's: X says which device an event came from, never which client sent it, and every
// XTest client shares the one XTest device. Each posted device event is noted here; a tap claims
// the note of the event it sees come back. Notes are claimed at most once and forgotten after
// kLifetimeMs, so one that never came back cannot claim a later event of the user's. Thread-safe.
class PostedInput
{
public:
    enum Kind { Motion, Button, Key };
    static constexpr int kLifetimeMs = 2000;
    // More unclaimed notes than this: the oldest go.
    static constexpr int kLimit = 1024;

    // Motion to root position (x, y) as sent; a button or key (X's numbers) pressed or released.
    static void note(Kind kind, int a, int b);
    // True, and the note gone, when this process posted such an event and it was not claimed yet.
    static bool claim(Kind kind, int a, int b);
    // Forgets every note (tests).
    static void clear();
};
