// A client program that returns from main with the library still open: it registers for
// events, opens it, waits for the connection and leaves without HXApiClose. Its one argument says
// where the application object lives:
//   stack   a QCoreApplication in main, gone before the exit handlers run
//   none    no application object of its own: the library makes one
// With a second argument "busy" it posts itself a position record first and leaves while the
// callback that got it is still running (it never returns). With "call" it leaves while another
// thread of its own waits in a call (which the test's paused daemon does not answer).
// It prints "connected" (or "unconnected"), waits for a line on standard input (meanwhile the
// test may stop the daemon), prints "leaving" and returns 0 when it was connected. The library's
// bounded waits for threads that do not end are shortened to 500 ms.

#include "vornapi.h"
#include "vornapiinternal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

namespace {
std::atomic<int> theConnections{0};
std::atomic<bool> theBusy{false};

void onEvent(unsigned long, _PointerEvent* record)
{
    if (record->type == _EventTypeConfiguration && record->_pe._configEvent.subKind == _ConfigDriverConnected)
        ++theConnections;
}

void onPosition(unsigned long, _PointerEvent*)
{
    theBusy = true;
    for (;;)
        QThread::msleep(100);
}

void say(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}
}

int main(int argc, char** argv)
{
    std::unique_ptr<QCoreApplication> application;
    if (argc > 1 && std::strcmp(argv[1], "stack") == 0)
        application.reset(new QCoreApplication(argc, argv));
    // A close that gives up on a thread does so soon: the test only needs it to end.
    InternalApiSetStopWaits(500);
    // The connected record comes to a registration made before the open.
    HXApiRegisterEvent(0, 0, _EventTypeConfiguration, onEvent);
    HXApiOpen();
    QElapsedTimer timer;
    timer.start();
    while ((theConnections.load() == 0 || !HXApiIsDriverConnected()) && timer.elapsed() < 15000)
        QThread::msleep(10);
    const bool connected = theConnections.load() > 0 && HXApiIsDriverConnected()
                           && HXApiRegisterEvent(0, 1, _EventTypeXY, onEvent) == 1;
    if (connected && argc > 2 && std::strcmp(argv[2], "busy") == 0) {
        _PointerEvent record;
        std::memset(&record, 0, sizeof record);
        record.type = _EventTypeXY;
        HXApiRegisterEvent(0, 2, _EventTypeXY, onPosition);
        HXApiPostPointerEvent(&record);
        timer.restart();
        while (!theBusy.load() && timer.elapsed() < 15000)
            QThread::msleep(10);
        if (!theBusy.load())
            say("no callback");
    }
    say(connected ? "connected" : "unconnected");
    char line[64];
    if (!std::fgets(line, sizeof line, stdin))
        return 2;
    std::atomic<bool> calling{false};
    if (connected && argc > 2 && std::strcmp(argv[2], "call") == 0) {
        std::thread([&calling] {
            char version[256];
            calling = true;
            HXApiGetDriverVersion(version);
        }).detach();
        while (!calling.load())
            QThread::yieldCurrentThread();
    }
    say("leaving");
    return connected ? 0 : 1;
}
