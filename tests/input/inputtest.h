#pragma once

// The frame of the device-input tests: the daemon's database in the test's root, SQL helpers,
// the log lines a step wrote, and a decoder with its own descriptor store for one controller
// type of the test's own.

#include "../daemon/daemondatabase.h"
#include "contactrecorder.h"
#include "hidfixtures.h"
#include "testframework.h"

#include "vorn/dataevent.h"
#include "vorn/usb/hiddescriptorstore.h"
#include "vorn/usb/packetdecoder.h"

#include "evk/evkcommon/evklog.h"

#include <QStringList>
#include <QtTest>

#include <memory>

namespace inputtest {

// The framework and a fresh daemon database; call from initTestCase.
inline void initDatabase()
{
    TestFramework::init(QStringLiteral("vorn"));
    QString error;
    QVERIFY2(createDaemonDatabase(&error), qPrintable(error));
}

// Starts collecting log lines of every type.
inline void startLog()
{
    TestFramework::freshLog(EVKLog::Sql | EVKLog::Cmd | EVKLog::Err | EVKLog::Dbg | EVKLog::Trc);
}

// How often the text was logged since startLog. Long lines are wrapped in the log, so the
// comparison ignores blanks and line breaks.
inline int logged(QString text)
{
    QString all = TestFramework::logTexts(EVKLog::GetLogFilePath()).join(QString());
    all.remove(QLatin1Char(' '));
    return all.count(text.remove(QLatin1Char(' ')));
}

// A controller type no other test uses.
inline QString newControllerId()
{
    static int next = 100;
    return QString::number(next++);
}

// Stores settings "name=value" for the controller.
inline void setControllerSettings(const QString& controllerId, const QStringList& settings)
{
    for (const QString& setting : settings) {
        const int equals = setting.indexOf(QLatin1Char('='));
        execute(QStringLiteral("insert into vorn_setting (name, value, id_vorn_controller) values (%1, %2, %3)")
                    .arg(EVKSql::Quote(setting.left(equals)), EVKSql::Quote(setting.mid(equals + 1)), controllerId));
    }
}

inline QString scalar(const QString& statement, const QString& column)
{
    const QStringList values = queryColumn(statement, column);
    return values.isEmpty() ? QStringLiteral("<none>") : values.first();
}

// A decoder with its own descriptor store and recorder, for one controller type whose settings
// are given; HID devices get their descriptors through addDevice.
struct Rig
{
    explicit Rig(const QStringList& settings)
        : controllerId(newControllerId())
    {
        setControllerSettings(controllerId, settings);
    }

    // Stores the device's descriptor under the bind key.
    void addDevice(const QString& bindKey, const QByteArray& descriptor, int interfaceNumber = 0)
    {
        store.SetHIDReportDescriptor(bindKey, interfaceNumber, descriptor, HIDParser2(interfaceNumber, descriptor));
    }

    void feed(const QString& bindKey, const QByteArray& packet, int interfaceNumber = 0,
              const QString& location = QStringLiteral("1-1"))
    {
        DataEvent event(controllerId, bindKey, location, packet.constData(), packet.size(), interfaceNumber, 0x81);
        decoder.DataSink(event);
    }

    QString controllerId;
    EVKSql sql{EVKNODE(0, QString())};
    HidDescriptorStore store;
    ContactRecorder out;
    PacketDecoder decoder{sql, store, out};
};

} // namespace inputtest
