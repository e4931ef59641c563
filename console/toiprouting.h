#pragma once

// Touch-over-IP: a physical device's touch area is cut into named segments, and a touch inside
// a segment that a line of the global toip.routing names is injected into a device of the local
// driver ("localhost") or of the driver on another computer. Lines are
// "<segment>;<host>;<target handle>", one a line; segments of a device are named after its
// monitor_number m: m for the whole area, or m:1 ... m:C*R (row by row) for a source_segment_map
// "CxR". Positions are calibrated, 0 to 65535 on both axes.

#include "vornpointerevent.h"

#include <QMutex>
#include <QRect>
#include <QSet>
#include <QString>

#include <map>
#include <set>
#include <utility>
#include <vector>

class ToipRouting
{
public:
    struct Segment
    {
        unsigned char device = 0;
        QRect area; // inclusive corners
        QString name;
    };
    // Segment name -> (host, target device handle).
    using Routes = std::map<QString, std::pair<QString, unsigned char>>;

    // The routes of a routing text: lines of exactly three non-empty ";" fields; a later line of
    // the same segment wins.
    static Routes parseRoutes(const QString& routing);
    // The segments of a device from its source_segment_map and monitor_number texts. A map that
    // is neither empty nor "CxR" with two digits gives no segment, and one log line per device
    // and value.
    static std::vector<Segment> segmentsOf(unsigned char device, const QString& map, const QString& monitor);

    // Reads the routes and every physical device's segments from the driver again, and opens a
    // connection to each remote host named for the first time in this process.
    void reload();
    // Injects a digitiser record of a physical device into the target of the first segment that
    // holds its position and has a route.
    void route(const _PointerEvent& record);

    // What reload built (for tests).
    Routes routes() const;
    std::vector<Segment> segments() const;

private:
    mutable QMutex theMutex;
    Routes theRoutes;
    std::set<unsigned char> thePhysicalDevices;
    std::vector<Segment> theSegments;
};
