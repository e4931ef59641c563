// Monitor geometry from the host process's own screens; no daemon involved.

#include "api/apiboundary.h"
#include "api/apitrace.h"
#include "api/include/vornapi.h"

#include <QGuiApplication>
#include <QList>
#include <QScreen>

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
        // The library's own window-less application object has no screens to ask.
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            fail(QStringLiteral("No GUI application object: monitor metrics are not available"));
            return 0;
        }
        const QList<QScreen*> screens = QGuiApplication::screens();
        if (monitor < 0 || monitor > screens.size()) {
            fail(QStringLiteral("Invalid value for aMonitor"));
            return 0;
        }
        const QScreen* screen = monitor == 0 ? QGuiApplication::primaryScreen() : screens.at(monitor - 1);
        if (!screen) {
            fail(QStringLiteral("Invalid value for aMonitor"));
            return 0;
        }
        const QRect geometry = screen->geometry();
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
