#include "vorn/pipeline/devicesettings.h"

#include "vorn/pipeline/calibrationlattice.h"

#include "evk/evkcommon/evklog.h"

namespace {
class Reader
{
public:
    explicit Reader(const std::map<QString, QString>& settings)
        : theSettings(settings)
    {
    }
    QString Text(const QString& name) const
    {
        const auto found = theSettings.find(name);
        return found == theSettings.end() ? QString() : found->second;
    }
    int Int(const QString& name) const { return Text(name).toInt(); }
    qint64 Long(const QString& name) const { return Text(name).toLongLong(); }
    double Double(const QString& name) const { return Text(name).toDouble(); }

private:
    const std::map<QString, QString>& theSettings;
};

QString Indexed(const char* pattern, int i)
{
    return QString::fromLatin1(pattern).arg(i);
}

std::vector<RawPoint> CalibrationPoints(const Reader& read)
{
    int n = read.Int(QStringLiteral("calibration_points"));
    if (n == 0)
        n = 2;
    if (n < CalibrationLattice::kMinPoints || n > CalibrationLattice::kMaxPoints) {
        EVKLog(EVKLog::Err) << "calibration_points " << n << " has no point order; 2 points are used";
        n = 2;
    }
    std::vector<RawPoint> points(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        points[size_t(i)] = {read.Int(Indexed("calx%1", i)), read.Int(Indexed("caly%1", i))};
    return points;
}

std::vector<ToolbarArea> Toolbars(const Reader& read)
{
    int n = read.Int(QStringLiteral("toolbars.count"));
    if (n > DeviceSettings::kMaxToolbars) {
        EVKLog(EVKLog::Err) << "toolbars.count " << n << " is more than " << DeviceSettings::kMaxToolbars << "; the rest are ignored";
        n = DeviceSettings::kMaxToolbars;
    }
    std::vector<ToolbarArea> toolbars;
    for (int i = 0; i < n; ++i) {
        ToolbarArea area;
        area.x = read.Int(Indexed("toolbar.%1.x", i));
        area.y = read.Int(Indexed("toolbar.%1.y", i));
        area.w = read.Int(Indexed("toolbar.%1.w", i));
        area.h = read.Int(Indexed("toolbar.%1.h", i));
        area.columns = read.Int(Indexed("toolbar.%1.columns", i));
        area.rows = read.Int(Indexed("toolbar.%1.rows", i));
        area.offScreen = read.Int(Indexed("toolbar.%1.off_screen", i)) != 0;
        area.enabled = read.Int(Indexed("toolbar.%1.enabled", i)) != 0;
        toolbars.push_back(area);
    }
    return toolbars;
}

// The extents of edge adjustment belong to the first and the last calibration point.
EdgeAdjustment::Calibration EdgeCalibration(const Reader& read, int margin)
{
    const int points = read.Int(QStringLiteral("calibration_points"));
    const int last = points == 0 ? 1 : points - 1;
    return {read.Long(QStringLiteral("calx0")), read.Long(QStringLiteral("caly0")), read.Long(Indexed("calx%1", last)),
            read.Long(Indexed("caly%1", last)), margin};
}

CalibratedRect Reference(const Reader& read)
{
    const bool explicitRect = !read.Text(QStringLiteral("refx0")).isEmpty();
    const QString prefix = explicitRect ? QString() : QStringLiteral("private.");
    CalibratedRect rect;
    rect.x0 = read.Long(prefix + QStringLiteral("refx0"));
    rect.x1 = read.Long(prefix + QStringLiteral("refx1"));
    rect.y0 = read.Long(prefix + QStringLiteral("refy0"));
    rect.y1 = read.Long(prefix + QStringLiteral("refy1"));
    return rect;
}

MonitorGeometry Monitor(const Reader& read)
{
    MonitorGeometry m;
    m.left = read.Long(QStringLiteral("monitor_left"));
    m.top = read.Long(QStringLiteral("monitor_top"));
    m.width = read.Long(QStringLiteral("monitor_width"));
    m.height = read.Long(QStringLiteral("monitor_height"));
    m.primaryLeft = read.Long(QStringLiteral("primary_monitor_left"));
    m.primaryTop = read.Long(QStringLiteral("primary_monitor_top"));
    m.primaryWidth = read.Long(QStringLiteral("primary_monitor_width"));
    m.primaryHeight = read.Long(QStringLiteral("primary_monitor_height"));
    m.fromPrimaryCorner = read.Text(QStringLiteral("active_touch_interface")) == QLatin1String("hxvornsu");
    return m;
}
}

DeviceSettings DeviceSettings::From(const std::map<QString, QString>& settings)
{
    const Reader read(settings);
    DeviceSettings s;
    s.assistedDoubleClickTimeMs = read.Int(QStringLiteral("assisted_double_click.time_ms"));
    s.assistedDoubleClickWidthPixels = read.Int(QStringLiteral("assisted_double_click.width_pixels"));
    s.calibrationPoints = CalibrationPoints(read);
    s.calibrationMargin = read.Int(QStringLiteral("calibration_margin"));
    s.calibratedRotationAngle = read.Int(QStringLiteral("private.screen_rotation.calibrated.angle"));
    s.deglitchPackets = read.Double(QStringLiteral("deglitch.packets"));
    s.deglitchCalPoints = read.Double(QStringLiteral("deglitch.cal_points"));
    s.deviceEnabled = read.Text(QStringLiteral("enabled")) != QLatin1String("0");
    s.identified = read.Int(QStringLiteral("identified"));
    s.lowPassGain = read.Double(QStringLiteral("filter.low_pass.gain"));
    s.hasFixedScaleX = !read.Text(QStringLiteral("fixed_scale_x")).isEmpty();
    s.hasFixedScaleY = !read.Text(QStringLiteral("fixed_scale_y")).isEmpty();
    s.fixedScaleX = read.Double(QStringLiteral("fixed_scale_x"));
    s.fixedScaleY = read.Double(QStringLiteral("fixed_scale_y"));
    s.activeTouchInterface = read.Text(QStringLiteral("active_touch_interface"));
    s.contactTimeoutSecs = read.Int(QStringLiteral("contact_timeout_secs"));
    s.clickMode = read.Int(QStringLiteral("click_mode"));
    const QString margin = read.Text(QStringLiteral("edge_adjust_margin"));
    s.edgeAdjustMargin = margin.isEmpty() ? 2 : margin.toInt();
    s.edgeCalibration = EdgeCalibration(read, s.edgeAdjustMargin);
    s.liftoffIgnoreCoordinates = read.Int(QStringLiteral("liftoff_ignore_coordinates"));
    s.monitorNumber = read.Int(QStringLiteral("monitor_number"));
    s.soundLift = read.Int(QStringLiteral("sound.lift"));
    s.soundTouch = read.Int(QStringLiteral("sound.touch"));
    s.screenRotationAngle = read.Int(QStringLiteral("private.screen_rotation.angle"));
    s.reference = Reference(read);
    s.virtualDevice = read.Int(QStringLiteral("virtual_device"));
    s.ignoreTipSwitch = read.Int(QStringLiteral("ignore_tip_switch"));
    s.ignoreMultiTouch = read.Int(QStringLiteral("ignore_multi_touch"));
    s.touchdownFilter = read.Int(QStringLiteral("touchdown_filter"));
    s.deltaMode = read.Int(QStringLiteral("synthesize.delta_mode"));
    const QString rate = read.Text(QStringLiteral("sample_rate"));
    s.sampleRate = rate.isEmpty() ? 100 : rate.toInt();
    s.toolbars = Toolbars(read);
    s.monitor = Monitor(read);
    return s;
}
