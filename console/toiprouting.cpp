#include "console/toiprouting.h"

#include "console/agentsettings.h"

#include "vornapiinternal.h"

#include <QStringList>

namespace {
const QString kLocalHost = QStringLiteral("localhost");
const int kFullScale = 65535;
// The injection flags that HXApiInjectTouch sends too.
const unsigned long long kInjectFlags = _InjectToClients | _InjectPositions;

// Hosts to which this process has opened a connection; it lives as long as the process, so each
// host is connected once, however often the routing is read.
QSet<QString>& connectedHosts()
{
    static QSet<QString> hosts;
    return hosts;
}

// The values already reported as malformed, so that each is logged once.
QSet<QString>& reportedMaps()
{
    static QSet<QString> reported;
    return reported;
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

void reportMalformed(unsigned char device, const QString& map)
{
    const QString key = QString::number(device) + QLatin1Char(' ') + map;
    if (reportedMaps().contains(key))
        return;
    reportedMaps().insert(key);
    qWarning("Device %d: source_segment_map \"%s\" is not of the form <columns>x<rows>; the device has no segment",
             int(device), qPrintable(map));
}

// One band of a grid of count bands over 0..65535; the last one reaches the edge.
std::pair<int, int> band(int index, int count)
{
    const int step = kFullScale / count;
    const int first = index * step;
    return {first, index == count - 1 ? kFullScale : first + step};
}
}

ToipRouting::Routes ToipRouting::parseRoutes(const QString& routing)
{
    Routes routes;
    const QStringList lines = routing.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const QStringList fields = line.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        if (fields.size() != 3)
            continue;
        routes[fields.at(0)] = {fields.at(1), static_cast<unsigned char>(fields.at(2).toUInt())};
    }
    return routes;
}

std::vector<ToipRouting::Segment> ToipRouting::segmentsOf(unsigned char device, const QString& map,
                                                          const QString& monitor)
{
    std::vector<Segment> segments;
    if (map.isEmpty()) {
        segments.push_back({device, QRect(QPoint(0, 0), QPoint(kFullScale, kFullScale)), monitor});
        return segments;
    }
    if (map.at(0) == QLatin1Char('x') || map.at(0) == QLatin1Char('X'))
        return segments;
    if (map.size() != 3 || !isDigit(map.at(0)) || map.at(1) != QLatin1Char('x') || !isDigit(map.at(2))) {
        reportMalformed(device, map);
        return segments;
    }
    const int columns = map.at(0).digitValue();
    const int rows = map.at(2).digitValue();
    for (int i = 0; i < columns * rows; ++i) {
        const auto [left, right] = band(i % columns, columns);
        const auto [top, bottom] = band(i / columns, rows);
        segments.push_back({device, QRect(QPoint(left, top), QPoint(right, bottom)),
                            monitor + QLatin1Char(':') + QString::number(i + 1)});
    }
    return segments;
}

void ToipRouting::reload()
{
    const Routes routes = parseRoutes(AgentSettings::text(0, QStringLiteral("toip.routing")));
    for (const auto& route : routes) {
        const QString& host = route.second.first;
        if (host == kLocalHost || connectedHosts().contains(host))
            continue;
        connectedHosts().insert(host);
        HXApiClientCommsInit(host);
    }

    std::set<unsigned char> physical;
    std::vector<Segment> segments;
    const QList<unsigned char> devices = AgentSettings::devices();
    for (unsigned char device : devices) {
        if (AgentSettings::integer(device, "virtual_device") != 0)
            continue;
        physical.insert(device);
        const std::vector<Segment> own =
            segmentsOf(device, AgentSettings::text(device, QStringLiteral("source_segment_map")),
                       AgentSettings::text(device, QStringLiteral("monitor_number")));
        segments.insert(segments.end(), own.begin(), own.end());
    }

    QMutexLocker lock(&theMutex);
    theRoutes = routes;
    thePhysicalDevices = physical;
    theSegments = segments;
}

void ToipRouting::route(const _PointerEvent& record)
{
    QMutexLocker lock(&theMutex);
    if (theRoutes.empty() || thePhysicalDevices.count(record.hDevice) == 0)
        return;
    const auto& digitiser = record._pe._digitiserEvent;
    const QPoint point(digitiser.x, digitiser.y);
    for (const Segment& segment : theSegments) {
        if (segment.device != record.hDevice || !segment.area.contains(point))
            continue;
        const auto route = theRoutes.find(segment.name);
        if (route == theRoutes.end())
            continue;
        const QString& host = route->second.first;
        HXApiInjectTouchEx2(route->second.second, host == kLocalHost ? QString() : host, unsigned(digitiser.x),
                            unsigned(digitiser.y), record.stylus, (digitiser.contactStatus & _DigitiserTip) != 0,
                            kInjectFlags);
        return;
    }
}

ToipRouting::Routes ToipRouting::routes() const
{
    QMutexLocker lock(&theMutex);
    return theRoutes;
}

std::vector<ToipRouting::Segment> ToipRouting::segments() const
{
    QMutexLocker lock(&theMutex);
    return theSegments;
}
