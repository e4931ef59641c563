#include "vorn-gestures/output/generators/scrollwheelevents.h"

#include "platform/quartzevent.h"
#include "vorn-gestures/output/generators/gestureeventframe.h"
#include "vorn-gestures/recognition/geometry.h"

#include <QtDebug>

#include <cmath>

namespace {
constexpr int kScrollWheelEventType = 22;
constexpr double kPreciseDeltaScale = 0.12;
}

bool createScrollWheelEvent(int dx, int dy, int scrollPhase, int momentumPhase, double x, double y, double fx,
                            double fy, QuartzEvent* event)
{
    QByteArray data = serialisedBaseEvent(kScrollWheelEventType, uptimeNanoseconds(), x, y);
    // The base event's flags are the non-coalesced flag already: the kept flags with it added.
    const qint32 pointY = scrollPhase == 1 ? (std::fabs(fx) > std::fabs(fy) ? 0 : qint32(sign(fy))) : qint32(fy * 10);
    const qint32 pointX = scrollPhase == 1 ? (std::fabs(fx) > std::fabs(fy) ? qint32(sign(fx)) : 0) : qint32(fx * 10);
    const QList<QPair<int, qint32>> items = {
        {51, 0}, {52, 0}, {106, 0}, {107, 0}, {11, dy}, {12, dx}, {13, 0}, {88, 1}, {137, 0},
        {93, toFixed16(fy)}, {94, toFixed16(fx)}, {95, 0}, {96, pointY}, {97, pointX}, {98, 0},
        {123, momentumPhase}, {99, scrollPhase},
    };
    for (const auto& item : items)
        appendIntegerField(data, item.first, item.second);
    if (!createEventFromData(data, event))
        return false;
    event->flags |= kNonCoalescedFlag;
    event->setIntegerField(106, 0);
    event->setIntegerField(107, 0);
    return true;
}

void postContinuousScrollEvent(int dx, int dy, int phase, bool momentum, bool suppressEnd, double hp, double vp,
                               double x, double y)
{
    int scrollPhase = phase;
    int momentumPhase = 0;
    if (momentum) {
        scrollPhase = 0;
        if (phase == 1) {
            QuartzEvent stop;
            if (createScrollWheelEvent(0, 0, 4, 0, x, y, 0, 0, &stop))
                postAtHidEventTap(stop);
            else
                qWarning("Warning: Failed to create Mac OS X scroll stop event");
            momentumPhase = 1;
        } else {
            momentumPhase = phase == 4 ? 3 : 2;
        }
    } else if (phase == 4 && suppressEnd) {
        return;
    }
    QuartzEvent event;
    if (!createScrollWheelEvent(dx, dy, scrollPhase, momentumPhase, x, y, hp * kPreciseDeltaScale,
                                vp * kPreciseDeltaScale, &event)) {
        qWarning("Warning: Failed to create Mac OS X scroll event");
        return;
    }
    postAtHidEventTap(event);
}
