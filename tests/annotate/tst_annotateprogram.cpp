// "VORN Annotate" as the program: the driver's mouse posting is off while it annotates and on
// again once it ends (by an unload record or the driver's request to quit); with annotating
// stored off it never switches it; a second instance of the same user quits at once and leaves
// the first one's switch as it was.

#include "daemonfixture.h"
#include "daemonprocess.h"
#include "librarytarget.h"
#include "pointerrecords.h"
#include "probeclient.h"

#include "vornapi.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
const unsigned char kTouch = 7;

QString program()
{
    return QStringLiteral(VORN_ANNOTATE_PATH);
}
} // namespace

class TestAnnotateProgram : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void annotatesUntilItEnds_data();
    void annotatesUntilItEnds();
    void storedOffLeavesPostingOn();
    void secondInstanceQuits();

private:
    QProcessEnvironment environment() const;
    void start(QProcess& tool);
    // The mousePortOff byte of the next digitiser record of the touch device; -1 when none came.
    int mousePortOff();
    // Waits until the records carry the byte (the tool switches it once it is connected).
    bool waitForMousePortOff(int value, int timeoutMs = 20000);
    // Posts the record until the tool has ended (it registers for records once connected: until
    // then one passes it by); false when it did not end with 0.
    bool endWith(QProcess& tool, const _PointerEvent& record);

    QTemporaryDir theRuntime;
    std::unique_ptr<DaemonProcess> theDaemon;
    ProbeClient theProbe;
};

void TestAnnotateProgram::initTestCase()
{
    QVERIFY(theRuntime.isValid());
    QFile::setPermissions(theRuntime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    theDaemon.reset(new DaemonProcess);
    QVERIFY2(theDaemon->isValid(), qPrintable(theDaemon->error()));
    QCOMPARE(theDaemon->run({"-dbinitonly"}), 0);
    sqlOnFile(theDaemon->databaseFile(), {"insert into vorn_connection (id, id_vorn_controller, connection_key) "
                                          "values (7, 2, 'virtual.a')"});
    QVERIFY(LibraryTarget::useInThisProcess(*theDaemon));
    QVERIFY(theDaemon->start());
    QVERIFY(theProbe.start(theDaemon->port()));
    QVERIFY(theProbe.registerEvents(_EventTypeDigitiserEvent, "0"));
    HXApiOpen();
    QVERIFY(QTest::qWaitFor([] { return HXApiIsDriverConnected() != 0; }, 15000));
    QVERIFY(HXApiSetSetting(0, "monitorsetupmetrics", "0:0:1079:1919:0:0:1079:1919", 1));
    QVERIFY(HXApiSetSettingFromInt(kTouch, "monitor_number", 1, 1));
}

void TestAnnotateProgram::cleanupTestCase()
{
    HXApiClose();
    theProbe.stop();
    if (theDaemon)
        QVERIFY(theDaemon->stop());
}

void TestAnnotateProgram::init()
{
    QVERIFY(HXApiSetSettingFromInt(0, "annotate_enabled", 1, 1));
    QCOMPARE(mousePortOff(), 0);
}

QProcessEnvironment TestAnnotateProgram::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VORN_ROOT", theDaemon->root());
    environment.insert("XDG_RUNTIME_DIR", theRuntime.path());
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    return environment;
}

void TestAnnotateProgram::start(QProcess& tool)
{
    tool.setProcessEnvironment(environment());
    tool.start(program(), QStringList());
    QVERIFY(tool.waitForStarted(10000));
}

int TestAnnotateProgram::mousePortOff()
{
    const int from = theProbe.records().size();
    if (!HXApiInjectTouch(kTouch, 30000, 30000, 0, 1) || !HXApiInjectTouch(kTouch, 30000, 30000, 0, 0))
        return -1;
    const int index = theProbe.waitForRecord([](const _PointerEvent& r) {
        return r.type == _EventTypeDigitiserEvent && r.hDevice == kTouch;
    }, 10000, from);
    return index < 0 ? -1 : theProbe.records().at(index).mousePortOff;
}

bool TestAnnotateProgram::waitForMousePortOff(int value, int timeoutMs)
{
    return QTest::qWaitFor([this, value] { return mousePortOff() == value; }, timeoutMs);
}

bool TestAnnotateProgram::endWith(QProcess& tool, const _PointerEvent& record)
{
    QElapsedTimer timer;
    timer.start();
    while (tool.state() != QProcess::NotRunning && timer.elapsed() < 20000) {
        if (!HXApiPostPointerEvent(&record))
            return false;
        tool.waitForFinished(250);
    }
    return tool.state() == QProcess::NotRunning && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

void TestAnnotateProgram::annotatesUntilItEnds_data()
{
    QTest::addColumn<quint64>("type");
    QTest::addColumn<int>("subKind");
    QTest::newRow("unload record") << quint64(_EventTypeUnload) << 0;
    QTest::newRow("clients should quit") << quint64(_EventTypeConfiguration) << int(_ConfigUtilsUnload);
}

void TestAnnotateProgram::annotatesUntilItEnds()
{
    QProcess tool;
    start(tool);
    QVERIFY(waitForMousePortOff(1));
    QFETCH(quint64, type);
    QFETCH(int, subKind);
    _PointerEvent end = pointerrecords::record(type, 0);
    end._pe._configEvent.subKind = quint16(subKind);
    QVERIFY(endWith(tool, end));
    QCOMPARE(mousePortOff(), 0);
}

void TestAnnotateProgram::storedOffLeavesPostingOn()
{
    QVERIFY(HXApiSetSettingFromInt(0, "annotate_enabled", 0, 1));
    QProcess tool;
    start(tool);
    // Registered: the driver lists the program, and the switch has stayed on all along.
    // Kept across reads: the line may come in pieces.
    QByteArray output;
    QVERIFY(QTest::qWaitFor([&tool, &output] {
        tool.waitForReadyRead(100);
        output += tool.readAllStandardOutput();
        return output.contains("Connected to the VORN");
    }, 20000));
    QCOMPARE(mousePortOff(), 0);
    QVERIFY(endWith(tool, pointerrecords::record(_EventTypeUnload, 0)));
    QCOMPARE(mousePortOff(), 0);
}

void TestAnnotateProgram::secondInstanceQuits()
{
    QProcess first;
    start(first);
    QVERIFY(waitForMousePortOff(1));
    QProcess second;
    start(second);
    QVERIFY(second.waitForFinished(20000));
    QCOMPARE(second.exitCode(), 0);
    QVERIFY(second.readAllStandardError().contains("Already another VORN Annotate instance running. Quitting.\n"));
    QCOMPARE(first.state(), QProcess::Running);
    QCOMPARE(mousePortOff(), 1);
    QVERIFY(endWith(first, pointerrecords::record(_EventTypeUnload, 0)));
    QCOMPARE(mousePortOff(), 0);
}

QTEST_MAIN(TestAnnotateProgram)
#include "tst_annotateprogram.moc"
