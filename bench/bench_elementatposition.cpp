// The element at a screen position over AT-SPI, as click nearest asks it between a touch and its
// click: the median over many hit tests on the GTK test window of a private accessible desktop,
// against a bare libatspi hit test of the window's component on this thread (the baseline of the
// same run). Target: a median of 20 ms at most.

#include "accessibilitydesktop.h"
#include "benchstats.h"

#include "platform/atspi/atspiaccessibility.h"

#include <QCoreApplication>
#include <QThread>

#include <atspi/atspi.h>

#include <cstdio>
#include <vector>

namespace {
constexpr int kRounds = 200;
constexpr double kTargetMs = 20.0;
const QPoint kPoints[] = {{80, 40}, {100, 115}, {30, 25}, {150, 150}};

// One component hit test on the test window, straight through libatspi; -1 when none answers.
qint64 bareHitNs(AtspiComponent* window, const QPoint& point)
{
    const qint64 start = NowNs();
    AtspiAccessible* hit = atspi_component_get_accessible_at_point(window, point.x(), point.y(), ATSPI_COORD_TYPE_SCREEN,
                                                                    nullptr);
    const qint64 took = NowNs() - start;
    if (!hit)
        return -1;
    g_object_unref(hit);
    return took;
}

AtspiComponent* testWindow()
{
    AtspiAccessible* desktop = atspi_get_desktop(0);
    AtspiComponent* found = nullptr;
    for (int i = 0; !found && i < atspi_accessible_get_child_count(desktop, nullptr); ++i) {
        AtspiAccessible* application = atspi_accessible_get_child_at_index(desktop, i, nullptr);
        AtspiAccessible* window = application ? atspi_accessible_get_child_at_index(application, 0, nullptr) : nullptr;
        if (window) {
            found = atspi_accessible_get_component_iface(window);
            g_object_unref(window);
        }
        if (application)
            g_object_unref(application);
    }
    g_object_unref(desktop);
    return found;
}
}

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QString missing = AccessibilityDesktop::missing();
    if (!missing.isEmpty()) {
        std::fprintf(stderr, "bench_elementatposition: %s\n", qPrintable(missing));
        return 1;
    }
    AccessibilityDesktop desktop;
    if (!desktop.start() || !desktop.startWindow()) {
        std::fprintf(stderr, "bench_elementatposition: %s\n", qPrintable(desktop.error()));
        return 1;
    }
    // The baseline first, on this thread; the service then takes libatspi over to its own loop.
    std::vector<qint64> ours, bare;
    atspi_init();
    AtspiComponent* window = nullptr;
    for (int wait = 0; wait < 500 && !(window = testWindow()); ++wait)
        QThread::msleep(20);
    for (int round = 0; window && round < kRounds; ++round) {
        const qint64 took = bareHitNs(window, kPoints[round % 4]);
        if (took >= 0)
            bare.push_back(took);
    }
    if (window)
        g_object_unref(window);
    if (bare.empty()) {
        std::fprintf(stderr, "bench_elementatposition: the bare hit test found nothing\n");
        return 1;
    }

    AtspiAccessibility ax;
    QString error = QStringLiteral("the accessibility bus did not come on");
    ax.bus().switchOn([&error](bool switched, const QString& why) {
        if (!switched)
            error = why;
    });
    // The switch is read and set on this thread's event loop.
    for (int wait = 0; wait < 500 && ax.bus().state() != AccessibilityBus::On; ++wait) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    if (ax.bus().state() != AccessibilityBus::On) {
        std::fprintf(stderr, "bench_elementatposition: %s\n", qPrintable(error));
        return 1;
    }
    AccessibilityElement element;
    for (int wait = 0; wait < 500 && ax.elementAtPosition(QPointF(80, 40), &element) != Accessibility::Success; ++wait) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    if (element.isNull()) {
        std::fprintf(stderr, "bench_elementatposition: the service found no element\n");
        return 1;
    }
    for (int round = 0; round < kRounds; ++round) {
        const QPoint point = kPoints[round % 4];
        const qint64 start = NowNs();
        ax.elementAtPosition(QPointF(point), &element);
        ours.push_back(NowNs() - start);
    }
    const double oursMs = Percentile(ours, 50) / 1e6;
    const double bareMs = Percentile(bare, 50) / 1e6;
    std::printf("element at a position, median      %8.3f ms   (p90 %.3f ms)\n", oursMs, Percentile(ours, 90) / 1e6);
    std::printf("bare component hit test, median    %8.3f ms\n", bareMs);
    std::printf("ratio to the bare hit test         %8.2f    target: median <= %.0f ms\n", oursMs / bareMs, kTargetMs);
    return oursMs <= kTargetMs ? 0 : 1;
}
