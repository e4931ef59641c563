// "VORN Annotate" as the program: the driver's mouse posting is off while it annotates and on
// again once it ends (by an unload record or the driver's request to quit); with annotating
// stored off it never switches it; a second instance of the same user quits at once and leaves
// the first one's switch as it was.

#include "librarytarget.h"
#include "mouseportfixture.h"
#include "pointerrecords.h"

#include "vornapi.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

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
    // Waits until the records carry the byte (the tool switches it once it is connected).
    bool waitForMousePortOff(int value, int timeoutMs = 20000);
    // Posts the record until the tool has ended (it registers for records once connected: until
    // then one passes it by); false when it did not end with 0.
    bool endWith(QProcess& tool, const _PointerEvent& record);

    QTemporaryDir theRuntime;
    MousePortFixture theFixture;
};

void TestAnnotateProgram::initTestCase()
{
    QVERIFY(theRuntime.isValid());
    QFile::setPermissions(theRuntime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    theFixture.start();
}

void TestAnnotateProgram::cleanupTestCase()
{
    theFixture.stop();
}

void TestAnnotateProgram::init()
{
    QVERIFY(HXApiSetSettingFromInt(0, "annotate_enabled", 1, 1));
    QCOMPARE(theFixture.mousePortOff(), 0);
}

QProcessEnvironment TestAnnotateProgram::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VORN_ROOT", theFixture.daemon().root());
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

bool TestAnnotateProgram::waitForMousePortOff(int value, int timeoutMs)
{
    return QTest::qWaitFor([this, value] { return theFixture.mousePortOff() == value; }, timeoutMs);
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
    QCOMPARE(theFixture.mousePortOff(), 0);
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
    QCOMPARE(theFixture.mousePortOff(), 0);
    QVERIFY(endWith(tool, pointerrecords::record(_EventTypeUnload, 0)));
    QCOMPARE(theFixture.mousePortOff(), 0);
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
    QCOMPARE(theFixture.mousePortOff(), 1);
    QVERIFY(endWith(first, pointerrecords::record(_EventTypeUnload, 0)));
    QCOMPARE(theFixture.mousePortOff(), 0);
}

QTEST_MAIN(TestAnnotateProgram)
#include "tst_annotateprogram.moc"
