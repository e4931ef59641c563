/*
 * Drives a running daemon through probe clients and checks which event records reach which client,
 * how program names and notices are handled, and how file logging is switched. One daemon and two
 * long-lived clients serve most test functions, which Qt Test runs in the order of their
 * declaration, so registrations, program names and log settings left by one are still in force in
 * the next. The usual pattern is to note how many records a client holds, send a request, then
 * wait for a matching record from that index on. The two tests of the tray agent start daemons of
 * their own, as they need other options.
 */
#include "daemonfixture.h"
#include "daemonprocess.h"
#include "foreignpeer.h"
#include "identrecord.h"
#include "pointerrecords.h"
#include "probeclient.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString kTray = "VORN Daemon";

using pointerrecords::bytesOf;
using pointerrecords::record;

// Base64 carries zero bytes and any length through a text argument, so a payload need not have the
// size of a whole record.
QString encoded(const QByteArray& bytes)
{
    return "encoded=" + QString::fromLatin1(bytes.toBase64());
}

// The predicate holds its own copy of subKind, so it can be handed to waitForRecord after this
// call has returned.
std::function<bool(const _PointerEvent&)> configuration(int subKind)
{
    return [subKind](const _PointerEvent& e) { return ProbeClient::isConfiguration(e, subKind); };
}

// Builds the arguments of a registerprogram request; the flags travel as y or n. For ("t.tool",
// true, true, false) that is program=t.tool, registerasrunning=y, failifrunning=y,
// signalrunningapps=n, value=0.
QStringList program(const QString& name, bool asRunning, bool failIfRunning, bool signal, int value = 0)
{
    auto flag = [](bool on) { return on ? QString("y") : QString("n"); };
    return {"program=" + name, "registerasrunning=" + flag(asRunning), "failifrunning=" + flag(failIfRunning),
            "signalrunningapps=" + flag(signal), QString("value=%1").arg(value)};
}

// A file that cannot be opened reads as empty, so a contains check on it fails as a missing line
// would.
QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
}

class TestApiEvents : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void disconnectTellsTheOthers();
    void recordsReachOnlyMatchingMasks();
    void postedRecordsAreCutOrFilled_data();
    void postedRecordsAreCutOrFilled();
    void overlappingRegistrationsGiveOneCopy();
    void unregisterByHandleAndContext();
    void programRegistrations();
    void notices();
    void anotherUserCannotEndASession(); // before fileDebugLevels switches the log off
    void historyAndHousekeepingVerbs();
    void postedBatchSkipsOtherModes();
    void fileDebugLevels();
    void kextLoadsOnceForTheTrayAgent();
    void trayAgentEndsAutomaticLogging();

private:
    std::unique_ptr<DaemonProcess> theDaemon;
    // Both clients stay connected for the whole run. A new registration with the same handle and
    // context replaces the mask of the old one, so the repeated calls with "10" and "0" on theA
    // set its current mask instead of adding registrations.
    ProbeClient theA;
    ProbeClient theB;
    QTemporaryDir theFiles;
};

void TestApiEvents::initTestCase()
{
    // anotherUserCannotEndASession later searches the log of this daemon for a refusal.
    theDaemon.reset(new DaemonProcess("logerrors=y\n"));
    QVERIFY2(theDaemon->isValid(), qPrintable(theDaemon->error()));
    QVERIFY(theDaemon->start());
    QVERIFY(theA.start(theDaemon->port()));
    QVERIFY(theB.start(theDaemon->port()));
}

void TestApiEvents::cleanupTestCase()
{
    // The clients leave first, so the daemon is stopped without them, and its own end is checked
    // as part of the run.
    theA.stop();
    theB.stop();
    if (theDaemon)
        QVERIFY(theDaemon->stop());
}

void TestApiEvents::recordsReachOnlyMatchingMasks()
{
    ProbeClient idle; // only the placeholder registration of its requests
    QVERIFY(idle.start(theDaemon->port()));
    // One request is enough to create that placeholder, so the last check covers a client the
    // daemon knows but that asked for no events.
    QVERIFY(idle.call("getdriverversion").ok);
    QVERIFY(theA.registerEvents(_EventTypeGesture | _EventTypeConfiguration, "10", "0"));
    // Counted before the requests are sent: a record may arrive before the reply does, and an
    // index taken later would skip it.
    const int fromA = theA.records().size();
    const int fromB = theB.records().size();

    const _PointerEvent gesture = record(_EventTypeGesture, 0, 0x5a);
    // Sent ahead of the gesture, so that once the gesture is there a wrongly delivered XY record
    // would be there too, and its absence can be checked without a further wait.
    QVERIFY(theB.call("postpointerevent", {encoded(bytesOf(record(_EventTypeXY, 3, 1)))}).ok);
    // An encoded record given to the register verb is delivered like a posted one, and the
    // comparison below requires every byte to arrive unchanged.
    QVERIFY(theB.call("register", {encoded(bytesOf(gesture))}).ok);
    const int at = theA.waitForRecord([](const _PointerEvent& e) { return e.type == _EventTypeGesture; }, 2000, fromA);
    QVERIFY(at >= 0);
    QCOMPARE(bytesOf(theA.records().at(at)), bytesOf(gesture));
    // The XY record went to no one: nobody registered for it.
    for (const _PointerEvent& e : theA.records().mid(fromA))
        QVERIFY(e.type != _EventTypeXY);
    // theB sent both records but has registered for neither type, so being the sender brings it no
    // copy.
    QCOMPARE(theB.records().size(), fromB);
    QVERIFY(idle.records().isEmpty());
}

void TestApiEvents::postedRecordsAreCutOrFilled_data()
{
    // The two sizes lie on either side of the 164 bytes of a whole record.
    QTest::addColumn<int>("size");
    QTest::newRow("short payload") << 40;
    QTest::newRow("long payload") << 200;
}

void TestApiEvents::postedRecordsAreCutOrFilled()
{
    QFETCH(int, size);
    QVERIFY(theB.registerEvents(_EventTypeSound, "20", "0"));
    // The filler is not zero, so zeros counted behind the payload can only have been added by the
    // daemon.
    QByteArray payload(size, '\x11');
    const quint64 type = _EventTypeSound;
    // The type fills bytes 2 to 9, an offset not aligned for a quint64, hence the memcpy. It lies
    // inside even the 40-byte payload, so its zero bytes do not enter the count at the end.
    std::memcpy(payload.data() + 2, &type, sizeof type);
    const int from = theB.records().size();
    // The sender gets its own record when it is registered for the type.
    QVERIFY(theB.call("postpointerevent", {encoded(payload)}).ok);
    const int at = theB.waitForRecord([](const _PointerEvent& e) { return e.type == _EventTypeSound; }, 2000, from);
    QVERIFY(at >= 0);
    const QByteArray got = bytesOf(theB.records().at(at));
    QCOMPARE(got.left(qMin(size, 164)), payload.left(qMin(size, 164)));
    // With 40 bytes sent, the remaining 164 - 40 = 124 bytes must be zero. With 200 sent, mid(200)
    // of the shorter record is empty and 164 - 200 is raised to 0, so both sides are 0.
    QCOMPARE(got.mid(size).count('\0'), qMax(0, 164 - size));
}

void TestApiEvents::overlappingRegistrationsGiveOneCopy()
{
    QVERIFY(theB.registerEvents(_EventTypeToolbar | _EventTypeRaw, "30", "a"));
    // The two registrations differ in handle and context, so both stay in force and both match a
    // toolbar record.
    QVERIFY(theB.registerEvents(_EventTypeToolbar, "31", "b"));
    const int from = theB.records().size();
    QVERIFY(theB.call("postpointerevent", {encoded(bytesOf(record(_EventTypeToolbar, 1, 7)))}).ok);
    // theB receives this one through the sound registration that postedRecordsAreCutOrFilled left
    // behind with handle 20; neither registration made here covers the sound type.
    QVERIFY(theB.call("postpointerevent", {encoded(bytesOf(record(_EventTypeSound, 1, 8)))}).ok);
    // The sound record follows the toolbar record, so once it is there the toolbar copies are too.
    QVERIFY(theB.waitForRecord([](const _PointerEvent& e) { return e.type == _EventTypeSound; }, 2000, from) >= 0);
    int toolbars = 0;
    for (const _PointerEvent& e : theB.records().mid(from))
        toolbars += e.type == _EventTypeToolbar;
    QCOMPARE(toolbars, 1);
}

void TestApiEvents::unregisterByHandleAndContext()
{
    ProbeClient client;
    QVERIFY(client.start(theDaemon->port()));
    QVERIFY(client.registerEvents(_EventTypeRawMouse, "40", "c1"));
    QVERIFY(client.registerEvents(_EventTypeZ, "41", "c2"));
    QVERIFY(client.call("unregisterevent").ok); // neither: nothing changes
    // The handle and the context belong to different registrations, and a match of either is
    // enough: handle=40 removes the raw mouse one, context=c2 the Z one.
    QVERIFY(client.call("unregisterevent", {"handle=40", "context=c2"}).ok);
    // A registration of the same handle and context replaces the earlier mask.
    QVERIFY(client.registerEvents(_EventTypeSound, "42", "c3"));
    QVERIFY(client.registerEvents(_EventTypeRelative, "42", "c3"));
    // The relative type, the only one still registered, is posted last. When it arrives, records
    // of the three types before it would have arrived as well.
    for (quint64 type : {quint64(_EventTypeRawMouse), quint64(_EventTypeZ), quint64(_EventTypeSound),
                         quint64(_EventTypeRelative)})
        QVERIFY(theA.call("postpointerevent", {encoded(bytesOf(record(type, 2, 9)))}).ok);
    QVERIFY(client.waitForRecord([](const _PointerEvent& e) { return e.type == _EventTypeRelative; }) >= 0);
    for (const _PointerEvent& e : client.records())
        QCOMPARE(quint64(e.type), quint64(_EventTypeRelative));
}

void TestApiEvents::programRegistrations()
{
    ProbeClient holder;
    QVERIFY(holder.start(theDaemon->port()));
    QVERIFY(holder.registerEvents(_EventTypeConfiguration, "50", "0"));
    QVERIFY(theA.registerEvents(_EventTypeConfiguration, "10", "0"));

    const int fromA = theA.records().size();
    QVERIFY(holder.call("registerprogram", program("t.tool", true, true, false)).ok);
    // Taking a name as running is announced to clients with the configuration mask.
    QVERIFY(theA.waitForRecord(configuration(_ConfigClientsChanged), 2000, fromA) >= 0);

    // Another client, or the holder itself, asking to fail if it runs is refused.
    QCOMPARE(theB.call("registerprogram", program("t.tool", true, true, false)).error, QString("Already Running"));
    QCOMPARE(holder.call("registerprogram", program("t.tool", false, true, false)).error, QString("Already Running"));

    // A signal reaches the holder alone, with its value.
    const int fromHolder = holder.records().size();
    const int fromSignal = theA.records().size();
    // registerasrunning is n, so theA signals the running program without claiming the name
    // itself.
    QVERIFY(theA.call("registerprogram", program("t.tool", false, false, true, 4711)).ok);
    const int at = holder.waitForRecord(configuration(_ConfigSignalProgram), 2000, fromHolder);
    QVERIFY(at >= 0);
    QCOMPARE(holder.records().at(at)._pe._configEvent.value, 4711u);
    // A wait that is meant to run out always costs its whole time, so it is kept to 300 ms.
    QVERIFY(theA.waitForRecord(configuration(_ConfigSignalProgram), 300, fromSignal) < 0);

    // All flags off gives the name up.
    QVERIFY(holder.call("registerprogram", program("t.tool", false, false, false)).ok);
    // This asks to fail if the program runs, so its success proves that the name is free. It does
    // not register as running, so theB does not take the name.
    QVERIFY(theB.call("registerprogram", program("t.tool", false, true, false)).ok);
}

void TestApiEvents::disconnectTellsTheOthers()
{
    // First, before any other client comes and goes.
    QVERIFY(theA.registerEvents(_EventTypeConfiguration, "10", "0"));
    auto leaving = std::make_unique<ProbeClient>();
    QVERIFY(leaving->start(theDaemon->port()));
    const int registered = theA.records().size();
    QVERIFY(leaving->call("registerprogram", program("t.leaving", true, false, false)).ok);
    // The + 1 starts the next search behind the notice of the registration. waitForRecord returns
    // a negative index when nothing came; -1 makes from 0, which the next check catches.
    const int from = theA.waitForRecord(configuration(_ConfigClientsChanged), 2000, registered) + 1;
    QVERIFY(from > 0);
    QElapsedTimer timer;
    timer.start();
    leaving.reset();
    const int at = theA.waitForRecord(configuration(_ConfigClientsChanged), 6000, from);
    QVERIFY(at >= 0);
    // The daemon does not announce a lost client at once: at least 1500 ms must pass between the
    // start of the disconnect and the notice, which is why the wait above allows 6000 ms.
    QVERIFY2(timer.elapsed() >= 1500, qPrintable(QString::number(timer.elapsed())));
    // Once it is gone its name is free again.
    QVERIFY(theB.call("registerprogram", program("t.leaving", false, true, false)).ok);
}

void TestApiEvents::notices()
{
    QVERIFY(theA.registerEvents(_EventTypeConfiguration, "10", "0"));
    int from = theA.records().size();
    // Hello followed by 75 letters n: 80 characters, more than the text of a status record takes.
    const QString text = QString(80, 'n').replace(0, 5, "Hello");
    QVERIFY(theB.call("notify", {"msg=" + text}).ok);
    int at = theA.waitForRecord(configuration(_ConfigDeviceStatus), 2000, from);
    QVERIFY(at >= 0);
    const _PointerEvent status = theA.records().at(at);
    QCOMPARE(int(status._pe._configEvent.level), 1);
    // The text is cut to 59 characters and still ends in a zero byte; fromLatin1 reads up to the
    // first one.
    QCOMPARE(QString::fromLatin1(status._pe._configEvent.text), text.left(59));
    QCOMPARE(int(bytesOf(status).at(151)), 0);

    from = theA.records().size();
    QVERIFY(theB.call("vornutilsunload").ok);
    QVERIFY(theA.waitForRecord(configuration(_ConfigUtilsUnload), 2000, from) >= 0);
}

void TestApiEvents::historyAndHousekeepingVerbs()
{
    const ProbeClient::Reply history = theB.call("gethistory");
    QVERIFY2(history.ok, qPrintable(history.error));
    QCOMPARE(history.vector("history").size(), 1);
    QVERIFY(history.vector("history").first().contains("<b>"));

    QVERIFY(theB.call("mouseportinterfaceenable", {"state=n"}).ok);
    // The state has no default: a request without it is refused with the name of the missing
    // argument.
    QCOMPARE(theB.call("mouseportinterfaceenable").error, QString("Internal error missing scalar state"));

    QCOMPARE(theB.call("bootlog", {"on=n"}).scalar("result"), QString("Bootlogging disabled"));
    // Created after the reply, so it reads the file as the request left it; switching boot logging
    // off must have written n to all four log options.
    QSettings ini(theDaemon->iniFile(), QSettings::IniFormat);
    for (const char* key : {"logdebug", "logdebughigh", "logtrace", "logerrors"})
        QCOMPARE(ini.value(QString("vorn/") + key).toString(), QString("n"));
    QCOMPARE(theB.call("bootlog", {"on=Y"}).scalar("result"), QString("Bootlogging enabled"));

    // The verb succeeds and the daemon still serves the next request.
    QVERIFY(theB.call("api_uninstall").ok);
    QVERIFY(theB.call("getdriverversion").ok);
}

void TestApiEvents::postedBatchSkipsOtherModes()
{
    // A batch without elements is accepted.
    QVERIFY(theB.call("posted").ok);
    // Only injected touches run from a batch; anything else in it is skipped.
    const QString element = QString("mode=vornutilsunload") + QChar(0x05) + "x=1";
    QVERIFY(theA.registerEvents(_EventTypeConfiguration, "10", "0"));
    const int from = theA.records().size();
    // args:0 is the first element, whose own arguments are joined by the character 0x05. The
    // request succeeds although its only element is skipped, and theA is registered for the notice
    // that vornutilsunload would cause.
    QVERIFY(theB.call("posted", {"args:0=" + element}).ok);
    QVERIFY(theA.waitForRecord(configuration(_ConfigUtilsUnload), 300, from) < 0);
}

void TestApiEvents::fileDebugLevels()
{
    QVERIFY(theFiles.isValid());
    const QString folder = theFiles.filePath("log");
    QVERIFY(QDir().mkpath(folder));
    const QString log = folder + "/vorn.log";

    // Level 2 has trace lines, such as a program's registration.
    QVERIFY(theB.call("filedebug", {"level=2", "logpath=" + folder}).ok);
    QVERIFY(theB.call("registerprogram", program("t.logged", true, false, false)).ok);
    // Read straight after the reply without waiting, so the line must be in the file before the
    // request is answered.
    QVERIFY(readText(log).contains("TRC: t.logged Registered"));

    // A refused request changes nothing: the log goes on where it was, at its level.
    const QString elsewhere = theFiles.filePath("elsewhere");
    QVERIFY(QDir().mkpath(elsewhere));
    QCOMPARE(theB.call("filedebug", {"level=9", "logpath=" + elsewhere}).error, QString("Invalid level 9"));
    // Only root can start a probe under another user id.
    if (geteuid() == 0) {
        ProbeClient nobody;
        QVERIFY(nobody.start(theDaemon->port(), 65534));
        const ProbeClient::Reply refused = nobody.call("filedebug", {"level=4", "logpath=" + folder});
        // The daemon is writing this very file, yet the request fails: what counts is whether the
        // caller may open it.
        QCOMPARE(refused.error, QString("Unable to open file ") + log);
        QVERIFY(nobody.call("getdriverversion").ok);
    }
    QVERIFY(theB.call("registerprogram", program("t.still.logged", true, false, false)).ok);
    QVERIFY(readText(log).contains("TRC: t.still.logged Registered"));
    QVERIFY(!QFile::exists(elsewhere + "/vorn.log"));

    // Level 0 switches logging off: nothing is added.
    QVERIFY(theB.call("filedebug", {"level=0", "logpath=" + folder}).ok);
    // Taken after the switch, so a line written while switching off does not count as growth.
    const qint64 size = QFileInfo(log).size();
    QVERIFY(theB.call("registerprogram", program("t.unlogged", true, false, false)).ok);
    QCOMPARE(QFileInfo(log).size(), size);
}

void TestApiEvents::kextLoadsOnceForTheTrayAgent()
{
    // The configured command records each run and fails the way a refused extension does.
    QTemporaryDir files;
    const QString runs = files.filePath("runs.txt");
    const QString script = files.filePath("kextload.sh");
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Each run appends its first argument as one line, so the number of lines is the number of
    // runs; the exit code 27 is looked up again below.
    file.write(QString("#!/bin/sh\necho \"$1\" >> '%1'\nexit 27\n").arg(runs).toUtf8());
    file.close();
    // A file created by QFile is not executable, and the daemon has to run this one.
    QVERIFY(::chmod(QFile::encodeName(script).constData(), 0755) == 0);

    DaemonProcess daemon(("logerrors=y\nkextload=" + script + "\n").toUtf8());
    QVERIFY(daemon.start());
    ProbeClient tray;
    QVERIFY(tray.start(daemon.port()));
    QVERIFY(tray.registerEvents(_EventTypeConfiguration, "60", "0"));
    QVERIFY(tray.call("registerprogram", program(kTray, true, false, false)).ok);
    // Further requests from the tray agent, each a chance to run the command again.
    for (int i = 0; i < 3; ++i)
        QVERIFY(tray.call("getdriverversion").ok);
    // Comparing the whole file proves a single run: a second one would add the same line again.
    QCOMPARE(readText(runs), daemon.root() + "/Library/Extensions/hxvornmxhid.kext\n");
    const ProbeClient::Reply status = tray.call("getsetting", {"name=private.kextload.status", "is_device=n", "id=0"});
    QCOMPARE(status.vector("value"), QStringList{"27"});
    // Searched from the first record on, since the notice may have arrived during the requests
    // above.
    const int at = tray.waitForRecord(configuration(_ConfigDeviceStatus));
    QVERIFY(at >= 0);
    QCOMPARE(QString::fromLatin1(tray.records().at(at)._pe._configEvent.text), QString("Unable to register KEXT"));
    QCOMPARE(int(tray.records().at(at)._pe._configEvent.level), 2);
    tray.stop();
    QVERIFY(daemon.stop());
}

void TestApiEvents::trayAgentEndsAutomaticLogging()
{
    DaemonProcess daemon; // no log option: the daemon logs by itself
    QVERIFY(daemon.start());
    ProbeClient tray;
    QVERIFY(tray.start(daemon.port()));
    QVERIFY(tray.call("registerprogram", program(kTray, true, false, false)).ok);
    QVERIFY(tray.call("getdriverversion").ok); // the first request as the tray agent
    const qint64 size = QFileInfo(daemon.logFile()).size();
    // Shows that the daemon was logging until now; with an empty log the unchanged size below
    // would prove nothing.
    QVERIFY(size > 0);
    for (int i = 0; i < 3; ++i)
        QVERIFY(tray.call("getsetting", {"name=port_type", "is_device=n", "id=1"}).ok);
    QCOMPARE(QFileInfo(daemon.logFile()).size(), size);
    tray.stop();
    QVERIFY(daemon.stop());
}

// Another user's process that names a client's session (its process id and the computer key
// are no secret; the ref is guessed wrong) is turned away, and the client's calls and events go
// on as before.
void TestApiEvents::anotherUserCannotEndASession()
{
    if (geteuid() != 0)
        QSKIP("needs root to connect as another user");
    QVERIFY(theA.registerEvents(_EventTypeConfiguration, "10", "0"));
    // The computer key may be the machine id or the host name. The test does not know which one
    // the daemon uses, so it tries both and is content with one refusal.
    QStringList keys{QHostInfo::localHostName()};
    QFile machineId("/etc/machine-id");
    if (machineId.open(QIODevice::ReadOnly))
        keys.prepend(QString::fromLatin1(machineId.readLine()).trimmed());
    int refused = 0;
    for (const QString& key : keys)
        refused += ForeignPeer::Send(65534, theDaemon->port(), IdentRecord(theA.processId(), key, 0))
                   == ForeignPeer::ClosedWithoutAnswer;
    QVERIFY(refused >= 1);
    // The session belongs to uid 0 because this test, and with it theA, runs as root.
    QVERIFY(logHas(theDaemon->logFile(), "refused: the session is uid 0's"));

    QVERIFY(theA.call("getdriverversion").ok);
    const int from = theA.records().size();
    QVERIFY(theB.call("notify", {"msg=still here"}).ok);
    QVERIFY(theA.waitForRecord(configuration(_ConfigDeviceStatus), 5000, from) >= 0);
}

QTEST_GUILESS_MAIN(TestApiEvents)
#include "tst_apievents.moc"
