#pragma once

// The daemon's memory once its clients have gone. Each client has threads of its own (its event
// sender, its dispatch thread), and glibc gives threads arenas of their own that keep what they
// freed, with thresholds that grow after every large free: after a churn of clients the idle
// daemon held hundreds of megabytes that nothing used. So the allocator is set up for a program
// of many short threads, and the free memory goes back to the system once clients have stopped
// coming and going for a while.

#include <QObject>
#include <QTimer>

class ServerSocket;

class DaemonMemory : public QObject
{
    Q_OBJECT
public:
    // Few arenas, and thresholds that stay where they are set; once, at start, before any thread.
    static void ConfigureAllocator();

    static constexpr int kArenas = 4;
    static constexpr int kThresholdBytes = 1024 * 1024;
    // Longer than a dropped peer's state is kept for its return (the connection's time-out, the
    // client record's housekeeping).
    static constexpr int kQuietMs = 10000;

    // Follows the server's drops, on the thread that makes it (the primary thread).
    explicit DaemonMemory(ServerSocket* server, QObject* parent = nullptr);

private slots:
    void PeerGone();
    // Hands the allocator's free pages back to the system.
    void Release();

private:
    QTimer theQuiet;
};
