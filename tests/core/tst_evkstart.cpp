/*
 * Runs a probe program through ProbeRun with a settings text and options, then judges how the
 * framework starts and stops. The evidence is the exit code, the values the probe printed by name
 * and the trace lines in its log, whose order stands for the order of the start-up steps. The
 * functions ending in _data supply rows, and Qt Test calls the function of the same name once for
 * each. Every run gets its own ProbeRun; the window state file in the per-user store outlives a
 * run, so the test using it clears it itself.
 */
#include "proberun.h"
#include "testframework.h"
#include "testports.h"

#include <QtTest>

namespace {
// Ends in a line break, so that a test can append further keys and still be inside the [vorn]
// section.
const QByteArray kTraceIni = "[vorn]\nlogtrace=y\nlogdebug=y\n";
}

class TestEVKStart : public QObject
{
    Q_OBJECT
private slots:
    void startsAndShutsDownInOrder();
    void serverAddress_data();
    void serverAddress();
    void refusedStartLeavesTheRestOut();
    void withoutExecFunctionTheFrameworkStaysUp();
    void serviceModeReturnsTheShellsStatus();
    void serviceModeNeedsADescription();
    void argumentScan_data();
    void argumentScan();
    void mainWindowPath_data();
    void mainWindowPath();
};

// Compares the whole trace as one list, so an additional, missing or reordered trace line fails
// the test. The server listens before the database connects and is deleted after client
// communications have ended; the main object goes last.
void TestEVKStart::startsAndShutsDownInOrder()
{
    const int port = testports::ReservePort();
    ProbeRun probe(kTraceIni + "listeningport=" + QByteArray::number(port) + "\n");
    // The settings name the reserved port and the command line says 1. The listening line below
    // carries the reserved one, so evk/listeningport has to win over --port.
    QVERIFY(probe.run({"--server", "--database", "--client-comms", "--backup", "--exit", "3", "--port", "1"}));
    QVERIFY(!probe.crashed());
    QCOMPARE(probe.exitCode(), 3);
    QCOMPARE(probe.printed("result"), QString("3"));
    // "none" is what the probe prints once the main object is gone; where the shutdown doesn't
    // run, the tests below expect "alive".
    QCOMPARE(probe.printed("main"), QString("none"));

    const QStringList expected{
        "TRC: EVKInit()",
        "TRC: EVKExec()",
        "TRC: EVKExec: checking args",
        "TRC: start_with_exceptions()",
        QString("TRC: probe: listening on 127.0.0.1:%1").arg(port),
        "TRC: EVKSql::InitDbms()",
        "TRC: Run() driver == \"QSQLITE\"",
        "TRC: Connecting to",
        "TRC: probe: main object created",
        "TRC: probe: app created",
        "TRC: EVKRequest::Start()",
        "TRC: ClientCommsInit()",
        "TRC: EVKRequest::Started()",
        "TRC: BackupAgent::BackupAgent()",
        // The probe's database has no evk_settings: the agent's first query fails and reconnects.
        "TRC: EVKSql::DBDisconnect()",
        "TRC: EVKSql::DBDisconnect()",
        "TRC: EVKSql::InitDbms()",
        "TRC: Run() driver == \"QSQLITE\"",
        "TRC: Connecting to",
        "TRC: probe: event loop ran",
        "TRC: terminate_with_exceptions()",
        "TRC: EVKRequest::Stop()",
        "TRC: EVKSql::DBDisconnect()",
        "TRC: ClientCommsTerminate()",
        "TRC: probe: server deleted",
        "TRC: probe: main object deleted",
    };
    QCOMPARE(probe.logLines("TRC: "), expected);
    // Comparing with a list of one element also demands that the port is logged exactly once.
    QCOMPARE(probe.logLines("DBG: port="), QStringList{QString("DBG: port=%1").arg(port)});
    QVERIFY(probe.logLines().contains("***: EVK started: log path is"));
}

// Without toip.client the name decides: vorn and vornapi listen on loopback, another name on all
// addresses. The setting overrides this in both directions. The log column holds the log to
// search, which goes by the name given.
void TestEVKStart::serverAddress_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("setting");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("log");
    QTest::newRow("vorn: loopback") << "vorn" << QByteArray() << "127.0.0.1" << "vorn";
    QTest::newRow("vornapi: loopback") << "vornapi" << QByteArray() << "127.0.0.1" << "vornapi";
    QTest::newRow("vorn with toip.client=1: any") << "vorn" << QByteArray("toip.client=1\n") << "any" << "vorn";
    QTest::newRow("other name: any") << "other" << QByteArray() << "any" << "other";
    QTest::newRow("other with toip.client=0: loopback") << "other" << QByteArray("toip.client=0\n") << "127.0.0.1" << "other";
}

void TestEVKStart::serverAddress()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, setting);
    QFETCH(QString, address);
    QFETCH(QString, log);
    // Without evk/listeningport the server takes the program's default port.
    const int port = testports::ReservePort();
    ProbeRun probe(kTraceIni + setting);
    QVERIFY(probe.run({"--server", "--name", name, "--port", QString::number(port)}));
    QCOMPARE(probe.exitCode(), 0);
    const QStringList listening = probe.logLines("TRC: probe: listening", log);
    // A failed QCOMPARE leaves the function, so first() below is never called on an empty list.
    QCOMPARE(listening.size(), 1);
    // All addresses read "0.0.0.0" or "::", depending on whether the host has IPv6.
    const QStringList expected = address == "any" ? QStringList{"0.0.0.0", "::"} : QStringList{address};
    bool matched = false;
    for (const QString& text : expected)
        matched |= listening.first() == QString("TRC: probe: listening on %1:%2").arg(text).arg(port);
    QVERIFY2(matched, qPrintable(listening.first()));
}

// A refused start ends with 0 although --exit asks for 3, because the event loop that would return
// the 3 never runs. Nothing is terminated either, so the main object is still alive when the probe
// prints.
void TestEVKStart::refusedStartLeavesTheRestOut()
{
    ProbeRun probe(kTraceIni);
    QVERIFY(probe.run({"--refuse", "--client-comms", "--backup", "--exit", "3"}));
    QCOMPARE(probe.exitCode(), 0);
    QCOMPARE(probe.printed("main"), QString("alive"));
    const QStringList trace = probe.logLines("TRC: ");
    // Shows that the start got as far as the app. Without this line an empty log would satisfy the
    // absence checks below.
    QVERIFY(trace.contains("TRC: probe: app created"));
    for (const char* absent : {"TRC: EVKRequest::Start()", "TRC: ClientCommsInit()", "TRC: BackupAgent::BackupAgent()",
                                  "TRC: probe: event loop ran", "TRC: terminate_with_exceptions()"})
        QVERIFY2(!trace.contains(absent), absent);
}

// With no exec function the start itself still completes, client communications included, but no
// shutdown follows and the main object stays alive.
void TestEVKStart::withoutExecFunctionTheFrameworkStaysUp()
{
    ProbeRun probe(kTraceIni);
    QVERIFY(probe.run({"--no-exec", "--client-comms"}));
    QCOMPARE(probe.exitCode(), 0);
    QCOMPARE(probe.printed("main"), QString("alive"));
    const QStringList trace = probe.logLines("TRC: ");
    QVERIFY(trace.contains("TRC: ClientCommsInit()"));
    QVERIFY(!trace.contains("TRC: terminate_with_exceptions()"));
}

void TestEVKStart::serviceModeReturnsTheShellsStatus()
{
    ProbeRun probe(kTraceIni);
    // "-e" runs the service in this process; only "terminate" on its control channel stops it
    // (tests/service), so here the event loop just ends.
    QVERIFY(probe.run({"--service", "--server", "--exit", "4", "--port", QString::number(testports::ReservePort())}, {"-e"}));
    // The event loop's status, so that a service stopped cleanly ends with 0.
    QCOMPARE(probe.printed("result"), QString("4"));
    QCOMPARE(probe.printed("server"), QString("0")); // the process-wide server flag stays unset
    const QStringList trace = probe.logLines("TRC: ");
    const QStringList order{"TRC: EVKService::EVKService()", "TRC: EVKService::start()", "TRC: start_with_exceptions()",
                            "TRC: probe: event loop ran"};
    // indexOf() gives -1 for a missing line, so starting at -1 makes "at > last" fail for a
    // missing first line too. Other trace lines may stand between the four; just their relative
    // order is checked.
    int last = -1;
    for (const QString& line : order) {
        const int at = trace.indexOf(line);
        QVERIFY2(at > last, qPrintable(line));
        last = at;
    }
}

// run() has to return true although the probe crashes: its result tells that the run took place,
// not how it ended. The error output must name both the unset flag and the function that needs it.
void TestEVKStart::serviceModeNeedsADescription()
{
    ProbeRun probe;
    QVERIFY(probe.run({"--service", "--no-description"}));
    QVERIFY(probe.crashed());
    QVERIFY(probe.standardError().contains("\"bServiceDescriptionSet\""));
    QVERIFY(probe.standardError().contains("EVKGetServiceDescription"));
}

// The scan yields one word, and a later word replaces an earlier one: "a", "b" gives "b". "-lang"
// swallows itself and the word after it, so "-lang", "de", "x" gives "x", but with no word after
// it "-lang" is an ordinary word.
void TestEVKStart::argumentScan_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("passed");
    QTest::newRow("-lang and its word are consumed") << QStringList{"-lang", "de", "x"} << "x";
    QTest::newRow("a final -lang is kept") << QStringList{"a", "-lang"} << "-lang";
    QTest::newRow("the last one wins") << QStringList{"a", "b"} << "b";
    QTest::newRow("case-sensitive") << QStringList{"-LANG", "de"} << "de";
    QTest::newRow("none") << QStringList{} << "";
}

void TestEVKStart::argumentScan()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, passed);
    ProbeRun probe;
    // The words go into the second parameter, apart from the probe's own options in the first.
    QVERIFY(probe.run({}, arguments));
    QCOMPARE(probe.printed("passed"), passed);
}

void TestEVKStart::mainWindowPath_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("frame");  // the frame position move() sets, or empty
    QTest::addColumn<QString>("client"); // the geometry setGeometry() sets, or empty
    // A null QByteArray means that no state file is written at all.
    QTest::newRow("framework window, no stored size") << QStringList{"--null-main"} << QByteArray() << "50,50" << "";
    // A stored width of -1 counts as no stored size: the x of 300 is ignored and the window goes
    // to 50,50 as if nothing were stored.
    QTest::newRow("program window, stored width -1") << QStringList{} << QByteArray("width=-1\nx=300\n") << "50,50" << "";
    QTest::newRow("program window, stored geometry") << QStringList{} << QByteArray("x=10\ny=20\nwidth=300\nheight=200\n")
                                                     << "" << "10,20 300x200";
}

void TestEVKStart::mainWindowPath()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, stored);
    QFETCH(QString, frame);
    QFETCH(QString, client);
    // The window state comes from the program's per-user store (the default hooks' brellin/hxapi).
    const QString store = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + "/brellin/hxapi.conf";
    // Clears what an earlier, interrupted run may have left, which would otherwise decide the
    // window position of this one.
    QFile::remove(store);
    if (!stored.isNull()) {
        QByteArray contents = "[recent]\n";
        for (const QByteArray& line : stored.split('\n')) {
            // The text ends in a line break, so split() yields an empty last piece. The others
            // become subkeys in the way QSettings writes them: "x=10" turns into "mainwindow\x=10"
            // below [recent].
            if (!line.isEmpty())
                contents += "mainwindow\\" + line + "\n";
        }
        QVERIFY(TestFramework::writeFile(store, contents));
    }
    ProbeRun probe;
    QVERIFY(probe.run(QStringList{"--apptype", "1"} + options));
    // Comes before the checks, because a failed check returns at once and would leave the file for
    // later runs.
    QFile::remove(store);
    QVERIFY2(probe.exitCode() == 0, probe.standardError().right(4000).constData());

    // The probe prints title, frame position and client geometry, separated by bars. An empty
    // expectation leaves that part unchecked.
    const QStringList window = probe.printed("window").split('|');
    QCOMPARE(window.size(), 3);
    QCOMPARE(window[0], QString("vorn - production"));
    if (!frame.isEmpty())
        QCOMPARE(window[1], frame);
    if (!client.isEmpty())
        QCOMPARE(window[2], client);
}

QTEST_GUILESS_MAIN(TestEVKStart)
#include "tst_evkstart.moc"
