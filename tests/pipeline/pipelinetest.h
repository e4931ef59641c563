#pragma once

// The frame of the connection-level pipeline tests: a daemon database in the test's root, a
// recording pipeline output, and devices of a controller type of the test's own whose raw
// range 0..4095 calibrates onto 0..65535. Global and device settings are written to the
// database and take effect with the next report, as a settings change through the API does.

#include "../input/inputtest.h"
#include "pipelinerecorder.h"

#include "vorn/connection.h"
#include "vorn/settings.h"
#include "platform/hideventposter.h"

#include <QStringList>

#include <memory>

namespace pipelinetest {

// Raw units to calibrated ones, as the test devices calibrate.
inline qint64 Cal(qint64 raw)
{
    return 65535 * raw / 4095;
}

// The digitiser records the pipeline handed out, in order.
inline QList<_PointerEvent> Digitisers(const RecordingPipelineOutput& out)
{
    return out.ofType(_EventTypeDigitiserEvent);
}

inline void SetGlobal(const QString& name, const QString& value)
{
    execute(QStringLiteral("delete from vorn_setting where id_vorn_controller = 0 and name = %1").arg(EVKSql::Quote(name)));
    if (!value.isNull())
        execute(QStringLiteral("insert into vorn_setting (name, value, id_vorn_controller) values (%1, %2, 0)")
                    .arg(EVKSql::Quote(name), EVKSql::Quote(value)));
    theMakeStale = true;
}

// The framework, a fresh database, and a primary monitor of 1920 x 1080 with interactive touch off.
inline void Init()
{
    inputtest::initDatabase();
    SetGlobal(QStringLiteral("monitorsetupmetrics"), QStringLiteral("0:0:1079:1919:0:0:1079:1919:"));
    SetGlobal(QStringLiteral("monitorsetupcount"), QStringLiteral("1"));
    SetGlobal(QStringLiteral("interactive_touch"), QStringLiteral("0"));
}

class Device
{
public:
    // settings: "name=value" items of the device's controller, on top of the calibration.
    explicit Device(const QStringList& settings = QStringList())
        : controller(inputtest::newControllerId())
        , key(QStringLiteral("test.") + controller + QLatin1Char('.'))
    {
        // The first row of a name counts: the test's own come first.
        inputtest::setControllerSettings(controller, settings);
        inputtest::setControllerSettings(controller, {"calibration_points=2", "calx0=0", "caly0=0", "calx1=4095",
                                                      "caly1=4095", "edge_adjust_margin=0"});
        theMakeStale = true;
        connection = Connection::RegisterDatasource(key, key, false, controller, true);
    }
    ~Device()
    {
        delete connection;
    }
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // A device setting (its own row); the next report reloads the cache.
    void Set(const QString& name, const QString& value)
    {
        execute(QStringLiteral("delete from vorn_setting where id_vorn_connection = %1 and name = %2")
                    .arg(connection->ConnectionId(), EVKSql::Quote(name)));
        execute(QStringLiteral("insert into vorn_setting (name, value, id_vorn_connection) values (%1, %2, %3)")
                    .arg(EVKSql::Quote(name), EVKSql::Quote(value), connection->ConnectionId()));
        theMakeStale = true;
    }

    // A touch contact report as a device's decoding gives it (tip and in range reported).
    DataEvent Report(int x, int y, bool touching, quint32 stylus = 0) const
    {
        DataEvent event(controller, key, QStringLiteral("1-1"), nullptr, 0, 0, 0x81);
        event.reportId = 1;
        event.rawX = x;
        event.rawY = y;
        event.stylus = stylus;
        event.contactStatus = touching ? 9 : 8;
        event.statusValid = 9;
        event.stylusValid = 1;
        event.digitiserType = 4;
        return event;
    }

    void Send(DataEvent event) { connection->_TouchReport(event); }
    void Send(int x, int y, bool touching, quint32 stylus = 0) { Send(Report(x, y, touching, stylus)); }
    // A touch-down, moves to each x in turn and the lift, at one y.
    void Tap(const QList<int>& xs, int y = 2000, quint32 stylus = 0)
    {
        for (int x : xs)
            Send(x, y, true, stylus);
        Send(xs.last(), y, false, stylus);
    }

    QString controller;
    QString key;
    Connection* connection = nullptr;
};

} // namespace pipelinetest
