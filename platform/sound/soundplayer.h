#pragma once

#include <QString>

// The user's sound output for short event sounds (the Linux counterpart of NSSound): hands a sound
// file to the desktop's sound server and returns at once. It never waits on the server or on the
// file, so it may be called on the path of a touch. The system implementation is
// CanberraSoundPlayer; tests put a fake in its place.
class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;

    // Starts playing the file (a host path) at the sound server's event volume. A file that cannot
    // be played is logged and dropped; nothing is reported to the caller.
    virtual void play(const QString& file) = 0;

    // The libcanberra player, made at the first use and never destroyed, unless a fake is in place.
    static SoundPlayer& instance();
    // Tests put a fake in place; null restores the system implementation. The caller keeps it.
    static void setInstance(SoundPlayer* fake);
};
