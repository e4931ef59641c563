// Edge adjustment of a connection, with its learned extents kept in the device settings
// edge_adjust_margin.x, .y, .w and .h.

#include "vorn/connection.h"

#include "vorn/settings.h"

#include "evk/evkcommon/evkerror.h"
#include "evk/evkcommon/evklog.h"

namespace {
// Stretches contact coordinates along the edges according to the reach learned for this device,
// and keeps that reach in the database. EdgeAdjust drives the rest for each report: it loads the
// extents when the adjuster asks for them, learns from the point, stores any growth, then
// stretches. The adjuster in memory is the working copy; loading and storing both rely on the
// order of this array.
const char* const kExtentNames[] = {"edge_adjust_margin.x", "edge_adjust_margin.y", "edge_adjust_margin.w",
                                    "edge_adjust_margin.h"};
}

void Connection::EdgeAdjust(qint64& x, qint64& y)
{
    if (cache.edgeAdjustMargin == 0)
        return;
    if (edgeAdjustment.Begin(cache.edgeCalibration))
        LoadEdgeExtents();
    // Learning comes before stretching so that it measures unstretched coordinates; the other way
    // round, the extents would grow from their own output.
    if (edgeAdjustment.Learn(x, y))
        StoreEdgeExtents();
    edgeAdjustment.Stretch(x, y);
}

void Connection::LoadEdgeExtents()
{
    qint64 values[4] = {0, 0, 0, 0};
    try {
        for (int i = 0; i < 4; ++i)
            values[i] = Settings::GetConnectionSetting(*this, connectionId, QLatin1String(kExtentNames[i])).toLongLong();
    } catch (const EVKError& error) {
        EVKLog(EVKLog::Err) << "Device " << connectionId << ": learned edge extents not read: " << QString(error);
        // The array may already hold values read before the failure. A zero width sets them apart
        // from stored extents, whose width is at least 1.
        values[2] = 0;
    }
    edgeAdjustment.Load(values[0], values[1], values[2], values[3]);
}

// A failure leaves the stored extents as they were (the transaction rolls back) and keeps the
// learned ones in memory; the next growth tries again.
void Connection::StoreEdgeExtents()
{
    const qlonglong id = connectionId.toLongLong();
    const EdgeExtents& e = edgeAdjustment.edgeExtents;
    // Sizes count both ends: left 100 and right 15900 are stored as a width of 15801.
    const qint64 values[4] = {e.left, e.top, e.right - e.left + 1, e.bottom - e.top + 1};
    try {
        DatabaseRequest(QStringLiteral("select 1"), eBeginTransaction);
        _SQL() << "select 1 from vorn_setting where name = 'edge_adjust_margin.x' and id_vorn_connection = " << id;
        // The .x row stands for all four, which are inserted together in this transaction.
        if (DatabaseRequest(eInTransaction) == 0) {
            for (const char* name : kExtentNames) {
                _SQL() << "insert into vorn_setting (name, id_vorn_connection, value, is_int, is_connection_specific) "
                       << "values (" << Quote(QLatin1String(name)) << ", " << id << ", '0', 1, 1)";
                DatabaseRequest(eInTransaction);
            }
        }
        for (int i = 0; i < 4; ++i) {
            _SQL() << "update vorn_setting set value = " << Quote(QString::number(values[i])) << " where name = "
                   << Quote(QLatin1String(kExtentNames[i])) << " and id_vorn_connection = " << id;
            DatabaseRequest(eInTransaction);
        }
        DatabaseRequest(QStringLiteral("select 1"), eCommitTransaction);
    } catch (const EVKError& error) {
        EVKLog(EVKLog::Err) << "Device " << connectionId << ": learned edge extents not stored: " << QString(error);
    }
}
