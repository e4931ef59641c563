// A touch moving the pointer of the user's desktop: a touch injected on a virtual device of the
// real daemon, delivered to the tray agent's simple touch in this process (the device's
// active_touch_interface "simpletouch_cg": posted through XTest), until an XInput 2 raw-motion
// listener on the private X server (another client) sees the pointer move: 2,000 moves, one
// after another, median and 99th percentile. Baseline, in the same run: the same moves posted
// by XTest directly. Targets for the whole road: median under 1 ms, p99 under 3 ms (a 60 Hz frame
// is 16.7 ms).

#include "benchstats.h"
#include "hidreports.h"
#include "platformfakes.h"
#include "virtualdaemon.h"
#include "xvfbserver.h"

#include "console/simpletouch.h"

#include "vornapi.h"

#include <QGuiApplication>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "xinputlistener.h" // after Qt: Xlib's macros clash with Qt's headers

#include <X11/extensions/XTest.h>

namespace {
const int kMoves = 2000;
const int kWaitMs = 5000;
const double kTargetMedianMs = 1.0;
const double kTargetP99Ms = 3.0;
constexpr unsigned char kDevice = 7;
const QSize kScreen(1920, 1080);

struct Figures
{
    double medianMs = 0;
    double p99Ms = 0;
    bool ok = false;
};

// Waits for the next raw motion on the listener; false after kWaitMs.
bool nextMotion(XInputListener& listener)
{
    const qint64 due = NowNs() + qint64(kWaitMs) * 1000000;
    while (NowNs() < due) {
        for (const XInputListener::Event& event : listener.drain({XI_RawMotion})) {
            if (event.type == XI_RawMotion)
                return true;
        }
        pollfd poller{ConnectionNumber(listener.display()), POLLIN, 0};
        poll(&poller, 1, 50);
    }
    return false;
}

// Every move timed from its post to the listener's sight of it.
Figures measure(XInputListener& listener, const std::function<void(int i)>& move)
{
    std::vector<qint64> samples;
    samples.reserve(kMoves);
    for (int i = 0; i < kMoves; ++i) {
        listener.drain();
        const qint64 start = NowNs();
        move(i);
        if (!nextMotion(listener))
            return Figures();
        samples.push_back(NowNs() - start);
    }
    Figures figures;
    figures.medianMs = Percentile(samples, 50) / 1e6;
    figures.p99Ms = Percentile(samples, 99) / 1e6;
    figures.ok = true;
    return figures;
}

void print(const char* figure, double value, double baseline)
{
    std::printf("%-24s %12.3f %12.3f %8.2f  ms\n", figure, value, baseline, value / std::max(baseline, 1e-9));
}

}

int main(int argc, char** argv)
{
    DefaultEnvironment("QT_QPA_PLATFORM", "offscreen");
    DefaultEnvironment("VORN_BUILD_DIR", VORN_BENCH_BUILD_DIR);
    DefaultEnvironment("VORN_SOURCE_DIR", VORN_BENCH_SOURCE_DIR);
    QGuiApplication app(argc, argv);

    XvfbServer server(kScreen);
    if (!server.start()) {
        std::printf("no private X server: %s\n", qPrintable(server.error()));
        return 2;
    }
    // The agent's Quartz poster is the session's: XTest on this display.
    qputenv("DISPLAY", server.displayName());
    XInputListener listener;
    Display* user = XOpenDisplay(server.displayName().constData());
    if (!listener.open(server.displayName()) || !user) {
        std::printf("cannot listen on the private X server\n");
        return 2;
    }
    // The daemon maps the device to this one display; nothing goes through uinput.
    FakeDisplayList displays;
    displays.list = {{1, "one", QRect(QPoint(0, 0), kScreen), QRect(), 0, QSizeF(500, 280), true}};
    DisplayList::setInstance(&displays);
    NullDeviceHidEventPoster hid;
    HidEventPoster::setInstance(&hid);

    QString error;
    std::unique_ptr<DaemonProcess> daemon = startVirtualDaemon(
        {"insert into vorn_connection (id, id_vorn_controller, connection_key) values (7, 2, 'virtual.a')"},
        hidfixtures::SingleTouch().descriptor, &error);
    if (!daemon) {
        std::printf("cannot start the daemon: %s\n", qPrintable(error));
        return 2;
    }
    HXApiOpen();
    while (!HXApiIsDriverConnected())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (HXApiSetSetting(kDevice, "active_touch_interface", "simpletouch_cg", 1) != 1) {
        std::printf("cannot choose the Quartz poster for the device\n");
        return 2;
    }
    StartSimpleTouch();

    // Two points far apart in turn, so that every move moves the pointer; the touch stays down.
    const auto agentMove = [](int i) {
        HXApiInjectTouch(kDevice, i % 2 ? 20000 : 40000, i % 2 ? 20000 : 40000, 0, 1);
    };
    // The registration reaches the daemon after the call: touch until the pointer moves.
    bool delivered = false;
    for (int i = 0; i < 100 && !delivered; ++i) {
        listener.drain();
        agentMove(i);
        delivered = nextMotion(listener);
    }
    const Figures agent = delivered ? measure(listener, agentMove) : Figures();
    HXApiInjectTouch(kDevice, 20000, 20000, 0, 0);
    EndSimpleTouch();

    const Figures baseline = measure(listener, [user](int i) {
        XTestFakeMotionEvent(user, DefaultScreen(user), i % 2 ? 500 : 900, i % 2 ? 400 : 700, CurrentTime);
        XFlush(user);
    });

    HXApiClose();
    daemon->stop();
    XCloseDisplay(user);
    listener.close();
    HidEventPoster::setInstance(nullptr);
    DisplayList::setInstance(nullptr);
    if (!agent.ok || !baseline.ok) {
        std::printf("measurement failed: %s\n", agent.ok ? "the baseline" : "no pointer motion from the agent");
        return 2;
    }
    std::printf("%-24s %12s %12s %8s\n", "figure", "touch", "XTest", "ratio");
    print("latency median", agent.medianMs, baseline.medianMs);
    print("latency 99th percentile", agent.p99Ms, baseline.p99Ms);
    const bool met = agent.medianMs < kTargetMedianMs && agent.p99Ms < kTargetP99Ms;
    if (!met)
        std::printf("target missed: median under %.1f ms, p99 under %.1f ms wanted\n", kTargetMedianMs, kTargetP99Ms);
    return met ? 0 : 1;
}
