// "VORN TUIO" itself against the real daemon: command lines that only print the usage (help, or a
// refusal that is never status 0), the target a command line names, the signals that end a run
// with their number after the servers' stop bundles, a second instance that signals the first,
// and the driver's unload.

#include "daemonprocess.h"
#include "librarytarget.h"
#include "pointerrecords.h"
#include "probeclient.h"
#include "tuioreceiver.h"

#include "vorn-tuio/tuiooptions.h"

#include <QProcess>
#include <QtTest>

#include <csignal>
#include <memory>

using namespace tuiotest;

namespace {
const QString kProgram = QStringLiteral(TUIO_PATH);
const int kWaitMs = 20000;

// One run of the program, its standard output and error read as one.
class TuioApp
{
public:
    TuioApp(const DaemonProcess& daemon, const QStringList& arguments)
    {
        QProcessEnvironment environment = LibraryTarget::environment(daemon);
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        theProcess.setProcessEnvironment(environment);
        theProcess.setProcessChannelMode(QProcess::MergedChannels);
        theProcess.start(kProgram, arguments);
        theProcess.waitForStarted(kWaitMs);
    }
    ~TuioApp()
    {
        if (theProcess.state() != QProcess::NotRunning) {
            theProcess.kill();
            theProcess.waitForFinished(5000);
        }
    }

    // The exit code once it ended by itself within the time; -1 otherwise.
    int exitCode()
    {
        if (!theProcess.waitForFinished(kWaitMs) || theProcess.exitStatus() != QProcess::NormalExit)
            return -1;
        return theProcess.exitCode();
    }
    void signal(int number) { ::kill(pid_t(theProcess.processId()), number); }
    QString output()
    {
        theOutput += QString::fromLocal8Bit(theProcess.readAll());
        return theOutput;
    }
    bool waitForOutput(const QString& text)
    {
        return QTest::qWaitFor([&] { return output().contains(text); }, kWaitMs);
    }

private:
    QProcess theProcess;
    QString theOutput;
};

bool isServerPair(const TuioDatagram& first, const TuioDatagram& second)
{
    return first.profile() == "/tuio/2Dcur" && first.fseq() == -1 && first.alive().isEmpty() &&
           second.profile() == "/tuio/2Dobj" && second.fseq() == -1;
}

// Whether the datagrams from index from on end with a server's start or stop pair.
bool endsWithServerPair(TuioReceiver& receiver, int from)
{
    const QList<TuioDatagram> sent = receiver.drain(from);
    return sent.size() >= 2 && isServerPair(sent.at(sent.size() - 2), sent.last());
}

// Waits for a server's start pair from index from on.
bool waitForServerPair(TuioReceiver& receiver, int from = 0)
{
    const int first = receiver.waitFor([](const TuioDatagram& d) { return d.fseq() == -1; }, kWaitMs, from);
    return first >= 0 && receiver.waitForCount(first + 2, kWaitMs) &&
           isServerPair(receiver.datagrams().at(first), receiver.datagrams().at(first + 1));
}
}

class TestTuioProgram : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void commandLinesThatPrintTheUsage_data();
    void commandLinesThatPrintTheUsage();
    void signalsEndTheRunWithTheirNumber_data();
    void signalsEndTheRunWithTheirNumber();
    void aSecondInstanceSignalsTheFirst();

private:
    std::unique_ptr<DaemonProcess> theDaemon;
};

void TestTuioProgram::initTestCase()
{
    theDaemon.reset(new DaemonProcess("logerrors=y\n"));
    QVERIFY2(theDaemon->isValid(), qPrintable(theDaemon->error()));
    QVERIFY(LibraryTarget::prepare(*theDaemon));
    QVERIFY(theDaemon->start());
}

void TestTuioProgram::commandLinesThatPrintTheUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");

    QTest::newRow("-h") << QStringList{"-h"} << 0;
    QTest::newRow("--help after options") << QStringList{"-i", "--help"} << 0;
    QTest::newRow("-m 2") << QStringList{"-m", "2"} << 2;
    QTest::newRow("-p last") << QStringList{"-b", "127.0.0.1", "-p"} << 2;
    QTest::newRow("-n last") << QStringList{"-n"} << 2;
    QTest::newRow("not an option") << QStringList{"settings"} << 2;
    QTest::newRow("unknown option") << QStringList{"-x"} << 2;
}

void TestTuioProgram::commandLinesThatPrintTheUsage()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    TuioApp app(*theDaemon, arguments);
    QCOMPARE(app.exitCode(), status);
    QVERIFY2(app.output().contains(vorntuio::usageText()), qPrintable(app.output()));
    // Nothing was started.
    QVERIFY(!app.output().contains("Starting VORN TUIO"));
}

void TestTuioProgram::signalsEndTheRunWithTheirNumber_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("line");

    QTest::newRow("SIGTERM") << SIGTERM << "Received Terminated... exiting...";
    QTest::newRow("SIGINT") << SIGINT << "Received Interrupt... exiting...";
    QTest::newRow("SIGHUP") << SIGHUP << "Received Hangup... exiting...";
    QTest::newRow("SIGQUIT") << SIGQUIT << "Received Quit... exiting...";
}

void TestTuioProgram::signalsEndTheRunWithTheirNumber()
{
    QFETCH(int, number);
    QFETCH(QString, line);

    // The launcher's process serial number is passed over; the port is the receiver's.
    TuioReceiver receiver;
    TuioApp app(*theDaemon, {"-psn_0_12345", "-p", QString::number(receiver.port())});
    QVERIFY2(waitForServerPair(receiver), qPrintable(app.output()));
    QVERIFY(app.waitForOutput("Starting VORN TUIO... built"));
    QVERIFY(app.waitForOutput("Running..."));

    const int from = receiver.count();
    app.signal(number);
    QCOMPARE(app.exitCode(), number);
    QVERIFY(app.output().contains(line));
    QVERIFY(app.output().contains("Exiting..."));
    // The servers' stop bundles came last.
    QVERIFY(endsWithServerPair(receiver, from));
}

void TestTuioProgram::aSecondInstanceSignalsTheFirst()
{
    TuioReceiver receiver;
    const QStringList arguments{"--port", QString::number(receiver.port())};
    TuioApp first(*theDaemon, arguments);
    QVERIFY2(waitForServerPair(receiver), qPrintable(first.output()));

    int from = receiver.count();
    TuioApp second(*theDaemon, arguments);
    QCOMPARE(second.exitCode(), 0);
    QVERIFY(second.output().contains("Already another VORN TUIO instance running.\nWill open the Settings window in "
                                     "the original instance and exit."));
    QVERIFY2(first.waitForOutput("Bing!"), qPrintable(first.output()));
    // The second one never started a server.
    for (const TuioDatagram& datagram : receiver.drain(from))
        QVERIFY(datagram.fseq() != -1);

    // The driver's unload is an orderly quit.
    from = receiver.count();
    ProbeClient probe;
    QVERIFY(probe.start(theDaemon->port()));
    const QByteArray unload = pointerrecords::bytesOf(pointerrecords::record(_EventTypeUnload, 0));
    QVERIFY(probe.call("postpointerevent", {"encoded=" + QString::fromLatin1(unload.toBase64())}).ok);
    QVERIFY2(first.exitCode() == 0, qPrintable(first.output()));
    QVERIFY(endsWithServerPair(receiver, from));
}

QTEST_GUILESS_MAIN(TestTuioProgram)
#include "tst_tuioprogram.moc"
