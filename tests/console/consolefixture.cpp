/*
 * Gives a test a daemon of its own and joins this process's library to it, so that settings and
 * records can be checked end to end. start() makes the database, changes it by SQL before the
 * daemon serves it, then opens the library and registers two sinks, one for sentinels and one for
 * configuration records. drain() sends a numbered record through the daemon and waits for its
 * return, and takeSettingsChanges() counts onward from a remembered place in the second sink. The
 * SQL, tool and display helpers keep no state here.
 */
#include "consolefixture.h"

#include "daemonfixture.h"
#include "librarytarget.h"

#include "vornapiinternal.h"

#include "platform/pathmapper.h"
#include "platform/x11/x11syntheticinput.h"
#include "platform/x11/xtestpointer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstring>

#include <sys/stat.h>

namespace {
// Sentinel records: a sound number nothing else posts.
const int kSentinelSound = 0x5e47;
}

ConsoleFixture::ConsoleFixture(const QList<int>& devices, const QStringList& statements, const QByteArray& extraIni)
    : theDevices(devices)
    , theStatements(statements)
    , theIni(extraIni)
{
    hid.useDevice(std::make_unique<NullUinputSink>()); // no uinput device for the tests
}

ConsoleFixture::~ConsoleFixture()
{
    // theOpen is set as soon as the library is opened, so a start() that failed later is still
    // closed here. The sinks are members, destroyed after this body, so their contexts are
    // unregistered first.
    if (theOpen) {
        HXApiUnregisterEventContext(theSentinels.context());
        HXApiUnregisterEventContext(theChanges.context());
        HXApiClose();
    }
    if (theDaemon && theDaemon->isRunning())
        theDaemon->stop();
}

bool ConsoleFixture::start()
{
    theDaemon.reset(new DaemonProcess("logerrors=y\n" + theIni));
    if (!theDaemon->isValid()) {
        theError = theDaemon->error();
        return false;
    }
    // This run has to end before the SQL below, which needs the tables it creates.
    if (theDaemon->run({"-dbinitonly"}) != 0) {
        theError = "the database was not made";
        return false;
    }
    // The device rows come first, so the caller's statements can refer to them or change them.
    const QStringList statements = devicesOf(2, theDevices) + theStatements;
    if (!statements.isEmpty())
        sqlOnFile(theDaemon->databaseFile(), statements);
    // The library is pointed at this daemon before HXApiOpen(), and the daemon is not started when
    // that fails.
    if (!LibraryTarget::useInThisProcess(*theDaemon) || !theDaemon->start()) {
        theError = "the daemon did not start";
        return false;
    }
    HXApiOpen();
    theOpen = true;
    if (!apitest::waitUntilConnected()) {
        theError = "no connection to the daemon";
        return false;
    }
    HXApiRegisterEvent(0, theSentinels.context(), _EventTypeSound, &apitest::RecordSink::callback);
    HXApiRegisterEvent(0, theChanges.context(), _EventTypeConfiguration, &apitest::RecordSink::callback);
    return drain();
}

bool ConsoleFixture::set(unsigned char handle, const QString& name, const QString& value)
{
    return HXApiSetSetting(handle, name, value, handle != 0 ? 1 : 0) == 1;
}

QString ConsoleFixture::get(unsigned char handle, const QString& name)
{
    return HXApiGetSetting(handle, name);
}

bool ConsoleFixture::remove(unsigned char handle, const QString& name)
{
    return HXApiRemove(handle, name.toUtf8().constData()) == 1;
}

bool ConsoleFixture::drain(int timeoutMs)
{
    // Each sentinel carries a serial number after its sound number, so that a late one of an
    // earlier call is not taken for this call's.
    static quint32 serial = 0;
    ++serial;
    _PointerEvent sentinel = apitest::record(_EventTypeSound, 0);
    sentinel._pe._soundEvent.sound = kSentinelSound;
    // The sound number fills the first four bytes and the serial the next four, which is where
    // isThis looks for it.
    std::memcpy(sentinel._pe.bytes + sizeof(qint32), &serial, sizeof serial);
    const auto isThis = [](const _PointerEvent& e) {
        quint32 stamp = 0;
        std::memcpy(&stamp, e._pe.bytes + sizeof(qint32), sizeof stamp);
        return e._pe._soundEvent.sound == kSentinelSound && stamp == serial;
    };
    // Taken before the first post, so that the search skips the sentinels already received.
    const int from = theSentinels.count();
    QElapsedTimer timer;
    timer.start();
    // The registration may reach the daemon only after the first post: post until one arrives.
    while (timer.elapsed() < timeoutMs) {
        if (HXApiPostPointerEvent(&sentinel) != 1)
            return false;
        // Each post is given 200 ms, so the default time-out allows about 50 posts. Copies that
        // arrive after the return carry an old serial and do not satisfy the next call.
        if (theSentinels.waitFor(isThis, 200, from) >= 0) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            return true;
        }
    }
    return false;
}

void ConsoleFixture::useSessionServices()
{
    // As the agent's desktop platform puts them in place: the X server of $DISPLAY takes the
    // session's input and, without uinput, the system's mouse events.
    HidEventPoster::setInstance(nullptr);
    // The fake has to be withdrawn first, or instance() would still return it and the pointer
    // would be set on the fake.
    HidEventPoster::instance().setSessionPointer(&XTestPointer::processPointer());
    theSessionInput = std::make_unique<X11SyntheticInput>();
    SyntheticInput::setInstance(theSessionInput.get());
    DisplayList::setInstance(nullptr);
}

int ConsoleFixture::takeSettingsChanges()
{
    const QList<_PointerEvent> records = theChanges.records();
    int changes = 0;
    for (int i = theChangesSeen; i < records.size(); ++i)
        changes += records.at(i)._pe._configEvent.subKind == _ConfigSettingsChanged ? 1 : 0;
    // Moves past records of other kinds too, so each is looked at once. Call drain() first when
    // the count must include writes just made.
    theChangesSeen = records.size();
    return changes;
}

QStringList ConsoleFixture::devicesOf(int controller, const QList<int>& handles)
{
    QStringList rows;
    for (int handle : handles)
        rows << QString("(%1, %2, 'device.%1')").arg(handle).arg(controller);
    // An insert without rows is not valid SQL, so no handles give no statement. Handle 7 of
    // controller 2 gives the row (7, 2, 'device.7').
    if (rows.isEmpty())
        return {};
    return {"insert into vorn_connection (id, id_vorn_controller, connection_key) values " + rows.join(", ")};
}

QStringList ConsoleFixture::serialControllerType(int id)
{
    const QString setting = "insert into vorn_setting (name, value, id_vorn_controller, is_int, is_connection_specific) "
                            "values ('%1', '%2', %3, 0, %4)";
    return {QString("insert into vorn_controller (id, name) values (%1, 'Serial touch screen')").arg(id),
            setting.arg("port_type", "serial").arg(id).arg(0),
            setting.arg("device_name", "Serial touch screen").arg(id).arg(1),
            setting.arg("rs232.port", "").arg(id).arg(1),
            QString("update vorn_setting set value = '%1' where name = 'number_of_controllers' and id_vorn_controller = 0")
                .arg(id)};
}

QString ConsoleFixture::toolPath(const QString& folder, const QString& name)
{
    return PathMapper::map(folder + "/" + name + ".app/Contents/MacOS/" + name);
}

bool ConsoleFixture::makeProgram(const QString& path)
{
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("#!/bin/sh\n") < 0)
        return false;
    file.close();
    // Set explicitly so that the umask has no say: the owner alone may write the program, as the
    // tests of untrusted tools need.
    return ::chmod(QFile::encodeName(path).constData(), 0755) == 0;
}

DisplayInfo ConsoleFixture::display(quint32 id, const QString& name, const QRect& geometry, bool primary, int rotation)
{
    DisplayInfo info;
    info.id = id;
    info.name = name;
    info.geometry = geometry;
    info.availableGeometry = geometry;
    info.rotation = rotation;
    info.primary = primary;
    return info;
}
