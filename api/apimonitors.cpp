// Monitor geometry from the host process's own displays (DisplayList); no daemon involved.

#include "api/apiboundary.h"
#include "api/apitrace.h"
#include "api/include/vornapi.h"

#include "platform/displaylist.h"

#include <QList>

namespace {
void fail(const QString& message)
{
    ApiTrace() << "Error: " << message;
    LastError::Set(message);
}

// Negative positions (monitors left of or above the primary) stay negative once read back as
// signed.
void store(unsigned long* out, int value)
{
    if (out)
        *out = static_cast<unsigned long>(static_cast<long>(value));
}
}

unsigned short HXApiGetMonitorMetricsForMonitor(int monitor, unsigned long* width, unsigned long* height,
                                                unsigned long* left, unsigned long* top)
{
    return NoThrow<unsigned short>(0, [&]() -> unsigned short {
        ApiTrace() << "Entering HXApiGetMonitorMetricsForMonitor";
        const DisplayList& displayList = DisplayList::instance();
        // The library's own window-less application object has no screens to ask.
        if (!displayList.available()) {
            fail(QStringLiteral("No GUI application object: monitor metrics are not available"));
            return 0;
        }
        const QList<DisplayInfo> displays = displayList.displays();
        if (monitor < 0 || monitor > displays.size()) {
            fail(QStringLiteral("Invalid value for aMonitor"));
            return 0;
        }
        const DisplayInfo* display = monitor > 0 ? &displays.at(monitor - 1) : nullptr;
        for (int i = 0; !display && i < displays.size(); ++i) {
            if (displays.at(i).primary)
                display = &displays.at(i);
        }
        if (!display) {
            fail(QStringLiteral("Invalid value for aMonitor"));
            return 0;
        }
        const QRect& geometry = display->geometry;
        store(width, geometry.width());
        store(height, geometry.height());
        store(left, geometry.left());
        store(top, geometry.top());
        return 1;
    });
}

unsigned short HXApiGetMonitorMetrics(int monitor, unsigned long* primaryHeight, unsigned long* primaryWidth,
                                      unsigned long* width, unsigned long* height, unsigned long* left,
                                      unsigned long* top)
{
    return NoThrow<unsigned short>(0, [&]() -> unsigned short {
        unsigned long unused = 0;
        HXApiGetMonitorMetricsForMonitor(0, primaryWidth, primaryHeight, &unused, &unused);
        return HXApiGetMonitorMetricsForMonitor(monitor, width, height, left, top);
    });
}
