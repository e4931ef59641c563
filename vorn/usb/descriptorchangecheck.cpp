/*
 * Compares a report descriptor's digest with the one stored for its controller and interface, and
 * resets the controller's calibration when it changed, when some device is uncalibrated or when an
 * earlier report left the range open. Run does this in one transaction: it stores the digest,
 * looks for uncalibrated devices, calls Reset if needed and commits. GivesRange tells the caller
 * whether the report at hand may supply the maxima. A flag is raised after the commit when
 * calibration rows really differ.
 */
#include "vorn/usb/descriptorchangecheck.h"

#include "vorn/settings.h"

#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkerror.h"
#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/evksql.h"

#include <algorithm>
#include <vector>

namespace {
const quint8 kDigitizerPage = 0x0D;

// The devices, of any controller type, whose effective "caly1" (their own row, else their
// controller's) is 0 or NULL.
const char kUncalibratedDevices[] =
    "select vorn_connection.id as id_vorn_connection \n"
    "from vorn_setting \n"
    " join \n"
    " vorn_connection on (vorn_connection.[id_vorn_controller] = vorn_setting.[id_vorn_controller]\n"
    "  and\n"
    "  not exists (select 1 from vorn_setting b  where name = 'caly1'  and vorn_connection.id  = b.id_vorn_connection)  \n"
    " ) \n"
    " or vorn_connection.id = vorn_setting.id_vorn_connection\n"
    "where name in ('caly1')\n"
    "and coalesce(value,'0') = '0'\n";

// The calibration rows of the controller type and of its devices, as one text: a reset that
// changes it makes every settings cache reload, so the devices calibrate in the new range from
// their next report on.
QString CalibrationRows(EVKSql& sql, qlonglong id)
{
    // Joining NULL to a text gives NULL in SQL, and group_concat leaves NULLs out, so without
    // coalesce a row with a NULL value or no device would be missing. A controller row reads
    // ":calx1=4095", a row of device 12 "12:calx1=4000".
    sql._SQL() << "select group_concat(row, ',') as rows from (select coalesce(id_vorn_connection, '') || ':' || name || '='"
               << " || coalesce(value, '') as row from vorn_setting\n"
               << "where (id_vorn_controller = " << id << " or id_vorn_connection in (select id from vorn_connection"
               << " where id_vorn_controller = " << id << "))\n"
               << "and (name like 'calx%' or name like 'caly%' or name = 'calibration_points') order by id)";
    sql.DatabaseRequest(EVKSql::eInTransaction);
    return sql.NamedScalarArgFromVector(QStringLiteral("rows"));
}

// True when the reset changed a calibration row.
bool Reset(EVKSql& sql, qlonglong id, int interfaceNumber, const QString& digest, const HIDParser2::hidmetrics& report,
           bool givesRange, bool deleteDeviceCalibrations, bool& rangePending)
{
    EVKLog(EVKLog::Dbg) << "Triggering reset of calibration values from HID report descriptor" << interfaceNumber << digest;
    std::vector<QString> devices;
    // Takes the rows of the query Run made just before, so it has to come before CalibrationRows
    // puts its own result in their place.
    EVKArgs::NamedArg(sql.SQLResult(), QStringLiteral("id_vorn_connection"), devices);
    const QString before = CalibrationRows(sql, id);

    sql._SQL() << "update vorn_setting set value = 2 where name = " << EVKSql::Quote("calibration_points")
               << " and id_vorn_controller = " << id;
    sql.DatabaseRequest(EVKSql::eInTransaction);
    sql._SQL() << "update vorn_setting set value = 0 where name = " << EVKSql::Quote("calx0")
               << " and id_vorn_controller = " << id;
    sql.DatabaseRequest(EVKSql::eInTransaction);
    sql._SQL() << "update vorn_setting set value = 0 where name = " << EVKSql::Quote("caly0")
               << "  and id_vorn_controller = " << id;
    sql.DatabaseRequest(EVKSql::eInTransaction);

    if (givesRange) {
        sql._SQL() << "update vorn_setting set value = " << report.maxX << " where name = " << EVKSql::Quote("calx1")
                   << " and id_vorn_controller = " << id;
        sql.DatabaseRequest(EVKSql::eInTransaction);
        sql._SQL() << "update vorn_setting set value = " << report.maxY << " where name = " << EVKSql::Quote("caly1")
                   << " and id_vorn_controller = " << id;
        sql.DatabaseRequest(EVKSql::eInTransaction);
    }

    if (deleteDeviceCalibrations) {
        QTextStream& text = sql._SQL();
        text << "delete from vorn_setting where (name like " << EVKSql::Quote("calx%") << " or name like "
             << EVKSql::Quote("caly%") << " or name = " << EVKSql::Quote("calibration_points") << ")\n"
             << "and id_vorn_connection in (\n"
             << "select vorn_setting.id_vorn_connection from vorn_setting\n"
             << "join vorn_connection on vorn_connection.id = id_vorn_connection and vorn_connection.id_vorn_controller = "
             << id << "\n";
        // The list names devices of any controller type, and the join narrows it to this one. When
        // it is empty, nothing narrows by device, and all of this controller's devices with an
        // "identified" row lose their own calibration.
        if (!devices.empty())
            text << "and id_vorn_connection " << EVKSql::In(devices) << "\n";
        text << "where name = " << EVKSql::Quote("identified") << ")";
        sql.DatabaseRequest(EVKSql::eInTransaction);
    }
    rangePending = !givesRange;
    return CalibrationRows(sql, id) != before;
}
}

// When the descriptor has digitiser reports, each of those gives the range and the others do not;
// otherwise the first report does. With reports 1 (mouse) and 3 (digitiser) only 3 answers true;
// with 1 and 2, neither a digitiser, only 1. An empty report list gives false.
bool DescriptorChangeCheck::GivesRange(const HIDParser2& parser, int reportId)
{
    const QList<int> reports = parser.SuppportedReports();
    const auto digitiser = [&parser](int id) { return parser.metrics.value(id).applicationPage == kDigitizerPage; };
    if (std::any_of(reports.begin(), reports.end(), digitiser))
        return digitiser(reportId);
    return !reports.isEmpty() && reports.first() == reportId;
}

void DescriptorChangeCheck::Run(EVKSql& sql, const QString& controllerId, int interfaceNumber, const QString& digest,
                                const HIDParser2::hidmetrics& report, bool givesRange, bool detectChange,
                                bool& rangePending)
{
    qlonglong id = 0;
    // The id is written unquoted into the statements below, so anything but a number ends here,
    // before a transaction is open.
    if (!EVKSql::ParseId(controllerId, id)) {
        EVKLog(EVKLog::Err) << "HID error: controller id " << controllerId << " is not a number";
        return;
    }
    const QString crcName = QStringLiteral("hid.report_descriptor.crc.") + QString::number(interfaceNumber);
    QString previous;

    sql._SQL() << "select value from vorn_setting where id_vorn_controller = " << id << "\n"
               << "and name = " << EVKSql::Quote(crcName) << "\n";
    // Opens the transaction that the last request commits. When no row is found previous stays
    // empty, which below counts as a first sight and not as a change.
    if (sql.DatabaseRequest(EVKSql::eBeginTransaction) > 0) {
        previous = sql.NamedScalarArgFromVector(QStringLiteral("value"));
        if (previous != digest) {
            sql._SQL() << "update vorn_setting\n"
                       << "set value = " << EVKSql::Quote(digest) << "\n"
                       << "where id_vorn_controller = " << id << "\n"
                       << "and name = " << EVKSql::Quote(crcName) << "\n";
            sql.DatabaseRequest(EVKSql::eInTransaction);
        }
    } else {
        sql._SQL() << "insert into vorn_setting (id_vorn_controller,name,value,is_int,is_connection_specific)\n"
                   << "VALUES(\n"
                   << id << ",\n"
                   << EVKSql::Quote(crcName) << ",\n"
                   << EVKSql::Quote(digest) << ",\n"
                   << "0,\n"
                   << "0)\n";
        sql.DatabaseRequest(EVKSql::eInTransaction);
    }
    EVKLog(EVKLog::Dbg) << "hid_report_descriptor_crc_was." << interfaceNumber << " " << previous;
    EVKLog(EVKLog::Dbg) << "hidSHA256 " << interfaceNumber << " " << digest;

    const int uncalibrated = sql.DatabaseRequest(QString::fromLatin1(kUncalibratedDevices), EVKSql::eInTransaction);
    const bool changed = !previous.isEmpty() && previous != digest;
    bool calibrationChanged = false;
    // rangePending matters because the first report of a descriptor already stores the new digest.
    // Report 1 without a range sees the change and leaves the flag set; report 3 finds the digests
    // equal, yet is reset as well and writes maxX and maxY if it gives the range. Device
    // calibrations are deleted only with detectChange or when a device is uncalibrated.
    if (uncalibrated != 0 || rangePending || changed)
        calibrationChanged = Reset(sql, id, interfaceNumber, digest, report, givesRange, detectChange || uncalibrated != 0,
                                   rangePending);

    sql.DatabaseRequest(QStringLiteral("select 1"), EVKSql::eCommitTransaction);
    // An uncalibrated device can bring Reset about on rebuild after rebuild; raising the flag only
    // for rows that really differ keeps those passes from making the settings stale again each
    // time.
    if (calibrationChanged)
        theMakeStale = true;
}
