// The monitor segment maps of identification, which also place the calibration targets.

#include "calibrate/identifydlg.h"

#include "calibrate/calibratescreens.h"
#include "calibrate/calibratesettings.h"

#include <QFrame>
#include <QStringList>

#include <algorithm>

namespace calibrate {

namespace {
const int kFull = 65535;

// "CxR": three characters, a lower-case x between the column and row digits.
bool IsGrid(const QString& map)
{
    return map.size() == 3 && map.at(1) == QLatin1Char('x');
}

bool IsList(const QString& map)
{
    return !map.isEmpty() && map.at(0).toLower() == QLatin1Char('x');
}

// A grid digit: 1 to 9, else 0. A grid with 0 or a non-digit for a side is one segment.
int GridSide(QChar digit)
{
    return digit.unicode() >= '1' && digit.unicode() <= '9' ? digit.unicode() - '0' : 0;
}

SegmentArea GridArea(const QString& map, int s)
{
    const int columns = GridSide(map.at(0));
    const int rows = GridSide(map.at(2));
    if (columns == 0 || rows == 0)
        return SegmentArea();
    const int w = kFull / columns;
    const int h = kFull / rows;
    int row = s / columns;
    if (row >= rows)
        row = 0;
    SegmentArea area;
    area.x1 = (s % columns) * w;
    area.y1 = row * h;
    area.x2 = area.x1 + w;
    area.y2 = area.y1 + h;
    return area;
}

SegmentArea ListArea(const QString& map, int s)
{
    const QStringList fields = map.split(QLatin1Char(':'));
    const QStringList numbers = fields.value(s + 2).split(QLatin1Char(','));
    if (numbers.size() != 4)
        return SegmentArea();
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = numbers.at(i).toInt(&ok, 16);
        if (!ok)
            return SegmentArea();
    }
    return SegmentArea{values[0], values[1], values[2], values[3]};
}
}

QString IdentifyDlg::GetMonitorSegmentMap(int monitor)
{
    QString map = Setting(0, QStringLiteral("monitor_segment_map.%1").arg(monitor));
    if (map.isEmpty())
        map = Setting(0, QStringLiteral("monitor_segment_map"));
    return map.isEmpty() ? QStringLiteral("1x1") : map;
}

int IdentifyDlg::NumberOfSegments(int monitor)
{
    return SegmentCount(GetMonitorSegmentMap(monitor));
}

int IdentifyDlg::SegmentCount(const QString& map)
{
    if (IsGrid(map))
        return std::max(GridSide(map.at(0)) * GridSide(map.at(2)), 1);
    if (IsList(map)) {
        const QStringList fields = map.split(QLatin1Char(':'));
        // A monitor has at least its one segment.
        return fields.size() >= 3 ? std::max(fields.at(1).toInt(), 1) : 1;
    }
    return 1;
}

SegmentArea IdentifyDlg::SegmentRectangle(const QString& map, int segmentIndex)
{
    if (IsGrid(map))
        return GridArea(map, segmentIndex);
    if (IsList(map))
        return ListArea(map, segmentIndex);
    return SegmentArea();
}

void IdentifyDlg::SetSegmentFrameGeometry(QFrame* frame, int monitorIndex, int segmentIndex)
{
    const SegmentArea area = SegmentRectangle(GetMonitorSegmentMap(monitorIndex + 1), segmentIndex);
    const QRect screen = ScreenGeometry(monitorIndex);
    const QRect available = AvailableGeometry(monitorIndex);
    const int w = screen.width();
    const int h = screen.height();
    frame->move(w * area.x1 / kFull + screen.left() - available.left(), h * area.y1 / kFull + screen.top() - available.top());
    frame->setFixedSize(w * (area.x2 - area.x1) / kFull, h * (area.y2 - area.y1) / kFull);
}

} // namespace calibrate
