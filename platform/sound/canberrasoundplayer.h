#pragma once

#include "platform/sound/soundplayer.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <set>
#include <thread>

struct ca_context;

// Plays through libcanberra on a thread of its own, made at the first sound: libcanberra connects
// to the sound server and waits for its stream inside ca_context_play, which must not happen on
// the caller's thread. At most kMaxPending sounds wait or play at once; a sound handed over while
// that many do is dropped, so a flood of records plays its first sounds and queues nothing more.
// Each file is opened here without following a link at its last name and without blocking on a
// FIFO; only a regular file of at most kMaxBytes plays, and libcanberra reads that very file
// (through its descriptor's name), not whatever the path names by then. libcanberra plays WAV and
// Ogg Vorbis files.
class CanberraSoundPlayer : public SoundPlayer
{
public:
    static constexpr int kMaxPending = 2;
    static constexpr qint64 kMaxBytes = 8 * 1024 * 1024;

    CanberraSoundPlayer() = default;
    // Ends the thread and cancels what still plays; waits for the server call in progress, if any
    // (the system player is never destroyed, so a hung server never holds up a process's end).
    ~CanberraSoundPlayer() override;

    CanberraSoundPlayer(const CanberraSoundPlayer&) = delete;
    CanberraSoundPlayer& operator=(const CanberraSoundPlayer&) = delete;

    void play(const QString& file) override;

    // Sounds waiting or playing now; sounds dropped so far because kMaxPending were; sounds that
    // played to their end.
    int pending() const;
    quint64 dropped() const;
    quint64 played() const;

private:
    void run();
    void start(const QString& file, uint32_t id);
    bool openContext();
    // A sound that played (or failed, or was cancelled) leaves the pending ones, once.
    void finish(uint32_t id, bool played);
    // Logs a failure unless it is the one logged last, so that a broken file or server gives one
    // line, not one per touch.
    void report(const QString& failure);
    static void finished(ca_context* context, uint32_t id, int error, void* player);

    mutable std::mutex theMutex;
    std::condition_variable theWake;
    std::deque<QString> theQueue;
    std::set<uint32_t> thePlaying;
    int thePending = 0;
    quint64 theDropped = 0;
    quint64 thePlayed = 0;
    bool theDropping = false;
    bool theStopping = false;
    QString theLastFailure;
    std::thread theThread;
    // The thread's own, from its first sound on.
    ca_context* theContext = nullptr;
    uint32_t theNextId = 1;
};
