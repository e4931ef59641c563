/*
 * Answers whether a setting name is one that the suite reads, by comparing it with a fixed table
 * of names and name patterns. Entries() turns the table into a string list, and IsRead() has
 * Compiled() make one regular expression of each entry and tries them in turn. Both results are
 * built on first use and kept for the life of the program, so a new entry in the table is all that
 * a new setting needs.
 */
#include "utils/knownsettings.h"

#include <QRegularExpression>

#include <vector>

namespace {
// Grouped by the part of the suite that reads them; a name read by several parts stands once.
const char* const kEntries[] = {
    // The daemon: its devices' own names and touch pipeline.
    "active_touch_interface",
    "assisted_double_click.time_ms",
    "assisted_double_click.width_pixels",
    "calibration_margin",
    "calibration_points",
    "calinvertx",
    "calinverty",
    "calx<n>",
    "calxyswapped",
    "caly<n>",
    "click_mode",
    "connection_key",
    "contact_timeout_secs",
    "deglitch.cal_points",
    "deglitch.packets",
    "edge_adjust_margin",
    "edge_adjust_margin.<text>",
    "eeprom.calibration_on",
    "eeprom.protocol",
    "enabled",
    "filter.low_pass.gain",
    "fixed_scale_x",
    "fixed_scale_y",
    "identified",
    "interactive_touch",
    "interactive_touch.<text>",
    "ignore_multi_touch",
    "ignore_tip_switch",
    "liftoff_ignore_coordinates",
    "liftoff_time_ms",
    "monitor_number",
    "monitor_segment",
    "monitorsetupmetrics_when_identified",
    "port_type",
    "private.screen_rotation.angle",
    "private.screen_rotation.calibrated.angle",
    "refx0",
    "refx1",
    "refy0",
    "refy1",
    "rs232.<text>",
    "sample_rate",
    "sound",
    "sound.lift",
    "sound.touch",
    "synthesize.delta_mode",
    "toolbar.<n>.<text>",
    "toolbars.count",
    "touch.metrics.<n>.<text>",
    "touchdown_filter",
    "virtual_device",
    // The geometry the daemon works out into its cache for the pipeline, which reads it there.
    "monitor_height",
    "monitor_left",
    "monitor_top",
    "monitor_width",
    "primary_monitor_height",
    "primary_monitor_left",
    "primary_monitor_top",
    "primary_monitor_width",
    // The daemon: global values.
    "autoconfigure",
    "autoload_settings.done",
    "autoload_settings.path",
    "monitor_segment_map",
    "monitor_segment_map.<n>",
    "monitorsetupcount",
    "monitorsetupmetrics",
    "monitorsetupname-<n>",
    "notification.prefix",
    "osxtouch.classic",
    "single_coordinate_system",
    "single_coordinate_system.height",
    "single_coordinate_system.width",
    "toip.routing",
    "touch_segment_map",
    "touch_segment_map.<n>",
    "watchdog.events",
    // The daemon: controller types and their USB and HID handling.
    "bindmode",
    "controller_matching",
    "device_name",
    "disable_get_max_contacts",
    "disable_initial_claim_device",
    "disable_interface_prolog",
    "disable_remote_wakeup",
    "disable_set_alt0",
    "disable_set_config",
    "disable_set_device_mode",
    "hid.<text>",
    "legacy.<text>",
    "libusb.concurrent_interrupts",
    "libusb.readerror.disposition",
    "private.hidmode",
    "protocol.preprocessor",
    "usb.enum_delay_after_force_claim",
    "usb.enum_time_secs",
    "usb.macro.<text>",
    "usb_interfaces",
    "usb_product_required",
    "usb_serial_required",
    "usb_timeout",
    // The utility, the library and the tray agent.
    "anchor_mouse.<text>",
    "appdir.mac",
    "bundle.customisation",
    "hide_systemtray_icon",
    "macos.prompt_for_daemon_permission",
    "minimum_notify_level",
    "monitor_bind.display_name",
    "monitorsetupmetrics.manual",
    "propagate.touch_interface",
    "sound.file.<n>",
    "source_segment_map",
    "startup.jiggle_pointer",
    "status.show_screen_name",
    "eeprom.calibration.readstatus",
    "eeprom.calibration.writestatus",
    "location",
    "logical desktop segment",
    "number_of_controllers",
    "release",
    // The calibration tool.
    "calibration.force_geometry",
    "calibration_confirm",
    "calibration_margin.next",
    "calibration_points.next",
    "calibration_timeout",
    "configure.invokes_calibrate",
    "monitor_sharing.enable",
    "monitor_sharing.share_calibration",
    "no_implicit_calibration",
    // The gestures app, the TUIO app, the annotation and test tools.
    "annotate_<text>",
    "apionly",
    "gesture <text>",
    "gesturedefaultdeviceid",
    "gestureuseiohidinterface",
    "ignore.stylus",
    "interactivetouchpencolour",
    "interactivetouchpenwidth",
    "interactivetouchradius",
    "interlock_release_time",
    "maxpressure",
    "minpressure",
    "stylus_enabled",
    "teapionly",
    "touches_enabled",
    "tuio <text>",
};

// Builds the expression for one entry: "toolbar.<n>.<text>" becomes "toolbar\.[0-9]+\..+", which
// takes "toolbar.3.name" but neither "toolbar.x.name" nor "toolbar.3.".
QRegularExpression Compiled(const QString& entry)
{
    // Escaping comes first, so that the dots of a name match dots alone and the expressions put in
    // below keep their meaning. It also escapes the angle brackets, which is why the placeholders
    // are searched for in their escaped form.
    QString pattern = QRegularExpression::escape(entry);
    pattern.replace(QRegularExpression::escape(QStringLiteral("<n>")), QStringLiteral("[0-9]+"));
    pattern.replace(QRegularExpression::escape(QStringLiteral("<text>")), QStringLiteral(".+"));
    // Anchoring makes the entry cover the whole name: "calx<n>" takes "calx12" but not "calx",
    // "calx1b" or "mycalx1". The option lets "<text>" span line breaks, which a dot does not match
    // by default.
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern), QRegularExpression::DotMatchesEverythingOption);
}
}

const QStringList& KnownSettings::Entries()
{
    // Filled once, by the first call; C++ makes other threads wait for that. The reference
    // returned stays valid for later callers, who share the one list.
    static const QStringList entries = [] {
        QStringList all;
        for (const char* entry : kEntries)
            all << QString::fromLatin1(entry);
        return all;
    }();
    return entries;
}

// An empty name is not covered, as each entry needs at least one character. The order of the
// entries has no effect on the answer, since one match is enough.
bool KnownSettings::IsRead(const QString& name)
{
    static const std::vector<QRegularExpression> patterns = [] {
        std::vector<QRegularExpression> all;
        for (const QString& entry : Entries())
            all.push_back(Compiled(entry));
        return all;
    }();
    // The entries are matched with letter case counting, so the name is brought to their lower
    // case here: "HID.Mode" becomes "hid.mode" and falls under "hid.<text>". An entry written with
    // a capital letter would never match.
    const QString lower = name.toLower();
    for (const QRegularExpression& pattern : patterns) {
        if (pattern.match(lower).hasMatch())
            return true;
    }
    return false;
}
