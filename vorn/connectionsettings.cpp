// The connection's settings cache: the device's settings (its own rows, else its controller's)
// for the names the pipeline interprets, the monitor geometry from the global layout, the
// reference rectangle of its segment, and the pipeline's converted snapshot of them.

#include "vorn/connection.h"

#include "vorn/globalsettings.h"
#include "vorn/pipeline/calibrationpoints.h"
#include "vorn/pipeline/monitorlayout.h"
#include "vorn/pipeline/segmentmap.h"
#include "vorn/settings.h"

#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evklog.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace {
// The names the cache holds, in the order they are loaded.
const std::vector<QString>& CachedNames()
{
    static const std::vector<QString> names = [] {
        std::vector<QString> all{QStringLiteral("assisted_double_click.time_ms"),
                                 QStringLiteral("assisted_double_click.width_pixels")};
        for (int i = 0; i <= 25; ++i) {
            all.push_back(QStringLiteral("calx%1").arg(i));
            all.push_back(QStringLiteral("caly%1").arg(i));
        }
        for (const char* name :
             {"calibration_margin", "calibration_points", "deglitch.packets", "deglitch.cal_points", "enabled",
              "identified", "filter.low_pass.gain", "fixed_scale_x", "fixed_scale_y", "calinvertx", "calinverty",
              "calxyswapped", "active_touch_interface", "contact_timeout_secs", "click_mode", "edge_adjust_margin",
              "liftoff_time_ms", "liftoff_ignore_coordinates", "monitor_number", "monitor_segment",
              "monitorsetupmetrics_when_identified", "sound.lift", "sound.touch", "private.screen_rotation.angle",
              "private.screen_rotation.calibrated.angle", "refx0", "refy0", "refx1", "refy1", "virtual_device",
              "ignore_tip_switch", "ignore_multi_touch", "toolbars.count", "touchdown_filter", "port_type",
              "rs232.baudrate", "rs232.databits", "rs232.macro", "rs232.parity", "rs232.port", "rs232.init_dtr",
              "rs232.init_rts", "rs232.stopbits", "synthesize.delta_mode", "sample_rate"})
            all.push_back(QLatin1String(name));
        return all;
    }();
    return names;
}

const char* const kToolbarNames[] = {"toolbar.%1.x",       "toolbar.%1.y",    "toolbar.%1.w",
                                     "toolbar.%1.h",       "toolbar.%1.columns", "toolbar.%1.rows",
                                     "toolbar.%1.off_screen", "toolbar.%1.enabled"};

// The rows of one scope, name to value; of several rows of a name the first counts, as a
// single lookup would find it.
std::map<QString, QString> ScopeRows(EVKSql& sql, const QString& statement)
{
    std::map<QString, QString> rows;
    sql.DatabaseRequest(statement, EVKSql::eNoTransaction);
    std::vector<QString> names, values;
    EVKArgs::NamedArg(sql.SQLResult(), QStringLiteral("name"), names);
    EVKArgs::NamedArg(sql.SQLResult(), QStringLiteral("value"), values);
    for (size_t i = 0; i < names.size() && i < values.size(); ++i)
        rows.emplace(names[i], values[i]);
    return rows;
}

QString Text(const std::map<QString, QString>& map, const QString& name)
{
    const auto found = map.find(name);
    return found == map.end() ? QString() : found->second;
}
}

int Connection::theClickPauseMs = 50;

void Connection::GetConnectionSettings()
{
    if (!Settings::IsCollectionIdStale(settingsCollectionId))
        return;
    const QString serialBefore = SerialSignature();
    std::map<QString, QString> touchMetrics;
    LoadCachedSettings(touchMetrics);
    Settings::SetCollectionIdFresh(settingsCollectionId);
    SetMonitorGeometry(touchMetrics);
    const int liftoff = settings[QStringLiteral("liftoff_time_ms")].toInt();
    liftoffTimer.setInterval(liftoff != 0 ? liftoff : INT_MAX);
    SetReferencePoints();
    cache = DeviceSettings::From(settings);
    PrepareCalibrations();
    if (SerialSignature() != serialBefore)
        RS232Change();
}

// Two queries of the device's and its controller's rows, instead of one or more per name.
void Connection::LoadCachedSettings(std::map<QString, QString>& touchMetrics)
{
    qlonglong id = 0;
    std::map<QString, QString> own, type;
    if (EVKSql::ParseId(connectionId, id)) {
        own = ScopeRows(*this, QStringLiteral("select name, value from vorn_setting where id_vorn_connection = %1 "
                                              "order by id").arg(id));
        DatabaseRequest(QStringLiteral("select id_vorn_controller from vorn_connection where id = %1").arg(id), eNoTransaction);
        bool known = false;
        const qlonglong controller = NamedScalarArgFromVector(QStringLiteral("id_vorn_controller")).toLongLong(&known);
        if (known)
            type = ScopeRows(*this, QStringLiteral("select name, value from vorn_setting where id_vorn_controller = %1 "
                                                   "order by id").arg(controller));
    }
    const auto value = [&](const QString& name) {
        const auto found = own.find(name);
        return found != own.end() ? found->second : Text(type, name);
    };

    for (const QString& name : CachedNames())
        settings[name] = value(name);
    const int toolbars = std::min(settings[QStringLiteral("toolbars.count")].toInt(), int(DeviceSettings::kMaxToolbars));
    for (int i = 0; i < toolbars; ++i) {
        for (const char* pattern : kToolbarNames) {
            const QString name = QString::fromLatin1(pattern).arg(i);
            settings[name] = value(name);
        }
    }
    const int monitor = std::max(settings[QStringLiteral("monitor_number")].toInt(), 0);
    const QString prefix = QStringLiteral("touch.metrics.") + QString::number(monitor);
    for (const char* edge : {".l", ".t", ".r", ".b"})
        touchMetrics[QLatin1String(edge)] = value(prefix + QLatin1String(edge));
}

void Connection::SetMonitorGeometry(const std::map<QString, QString>& touchMetrics)
{
    const MonitorLayout layout(Globals::Instance()->GetSetting(QStringLiteral("monitorsetupmetrics")));
    int m = settings[QStringLiteral("monitor_number")].toInt();
    if (m < 0) {
        EVKLog(EVKLog::Err) << "Device " << connectionId << ": monitor_number " << m << " is taken as 0";
        m = 0;
    }
    const MonitorRect monitor = layout.Group(m);
    const MonitorRect primary = layout.Group(0);
    QString left = layout.Field(qint64(4) * m);
    QString top = layout.Field(qint64(4) * m + 1);
    qint64 width = monitor.Width();
    qint64 height = monitor.Height();

    const QString l = Text(touchMetrics, QStringLiteral(".l"));
    const QString t = Text(touchMetrics, QStringLiteral(".t"));
    const QString r = Text(touchMetrics, QStringLiteral(".r"));
    const QString b = Text(touchMetrics, QStringLiteral(".b"));
    if (!l.isEmpty())
        left = l;
    if (!t.isEmpty())
        top = t;
    if (!r.isEmpty())
        width = r.toLongLong() - left.toLongLong() + 1;
    if (!b.isEmpty())
        height = b.toLongLong() - top.toLongLong() + 1;

    settings[QStringLiteral("monitor_left")] = left;
    settings[QStringLiteral("monitor_top")] = top;
    settings[QStringLiteral("monitor_width")] = QString::number(width);
    settings[QStringLiteral("monitor_height")] = QString::number(height);
    settings[QStringLiteral("primary_monitor_left")] = QStringLiteral("0");
    settings[QStringLiteral("primary_monitor_top")] = QStringLiteral("0");
    settings[QStringLiteral("primary_monitor_width")] = QString::number(primary.Width());
    settings[QStringLiteral("primary_monitor_height")] = QString::number(primary.Height());
    if (primary.Width() == 0 || primary.Height() == 0)
        EVKLog(EVKLog::Err) << "Device " << connectionId << ": the monitor layout's primary monitor has no size; "
                            << "positions in primary-monitor units stay calibrated positions";
}

QString Connection::GetMonitorSegmentMap()
{
    Globals* globals = Globals::Instance();
    const QString m = settings[QStringLiteral("monitor_number")];
    for (const QString& name : {QStringLiteral("touch_segment_map.") + m, QStringLiteral("touch_segment_map"),
                                QStringLiteral("monitor_segment_map.") + m, QStringLiteral("monitor_segment_map")}) {
        const QString map = globals->GetSetting(name);
        if (!map.isEmpty())
            return map;
    }
    return QStringLiteral("1x1");
}

void Connection::SetReferencePoints()
{
    CalibratedRect rect =
        SegmentMap::Rectangle(GetMonitorSegmentMap(), settings[QStringLiteral("monitor_segment")].toInt());
    Globals* globals = Globals::Instance();
    const QString single = globals->GetSetting(QStringLiteral("single_coordinate_system"));
    if (!single.isEmpty() && single.toInt() != 0) {
        const SegmentMap::Placement placement = SegmentMap::PlaceInSingleCoordinateSystem(
            rect, globals->GetSetting(QStringLiteral("single_coordinate_system.width")).toLongLong(),
            globals->GetSetting(QStringLiteral("single_coordinate_system.height")).toLongLong(),
            globals->GetSetting(QStringLiteral("monitorsetupmetrics")), settings[QStringLiteral("monitor_number")].toInt());
        if (placement == SegmentMap::EmptyLayout)
            EVKLog(EVKLog::Err) << "Device " << connectionId << ": the monitor layout spans nothing; the segment is not "
                                << "placed in the single coordinate system";
    }
    settings[QStringLiteral("private.refx0")] = QString::number(rect.x0);
    settings[QStringLiteral("private.refx1")] = QString::number(rect.x1);
    settings[QStringLiteral("private.refy0")] = QString::number(rect.y0);
    settings[QStringLiteral("private.refy1")] = QString::number(rect.y1);
}

// The calibration points change only with the settings: they are prepared here, not per report.
void Connection::PrepareCalibrations()
{
    const PreparedCalibration normal =
        PrepareCalibration(cache.calibrationPoints, cache.calibratedRotationAngle, cache.calibrationMargin, false);
    const PreparedCalibration ideal =
        PrepareCalibration(cache.calibrationPoints, cache.calibratedRotationAngle, cache.calibrationMargin, true);
    swapAxes = normal.swapAxes;
    calibration.Setup(normal.points, normal.marginPercent);
    idealCalibration.Setup(ideal.points, ideal.marginPercent);
}
