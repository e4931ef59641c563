#pragma once

// The shell answers the gestures app's input and output sides through eight parts, one concern
// each (preferences, the controller, threads and process, cursor, desktop, on-screen keyboards,
// system settings, the pressure calibration dialog). Each part has one instance in place, put
// there by the app's shell at start or by a test, which may fake only the parts it uses.
//
// Every operation may be called from any thread: the recogniser's and touch sources' threads,
// the event-posting thread and the main thread. Work for the controller or for windows is done
// in the main thread (the shell queues it there).

template <class Part>
class ShellPart
{
public:
    // The part in place; the program stops with a message when none is.
    static Part& instance();
    // Puts a part in place; null removes it. The caller keeps ownership.
    static void setInstance(Part* part);

protected:
    ~ShellPart() = default;
};
