// The build that scripts/run.sh and scripts/package.sh make (VORN_TESTS=OFF): configured from this
// source tree into a folder of its own, it has no target of tests/ or bench/, and every library and
// program of the suite that this full build has.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestInstallOnlyBuild : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void leavesOutTestsAndBenchmarks();
    void keepsEveryLibraryAndProgram();

private:
    // The merged output of the program, or a null array when it failed or did not end.
    static QByteArray run(const QString& program, const QStringList& arguments);

    QTemporaryDir theBuild;
};

namespace {
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
}

QByteArray TestInstallOnlyBuild::run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool ended = process.waitForFinished(25000);
    const QByteArray output = process.readAll();
    if (!ended || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("%s failed:\n%s", qPrintable(program), output.constData());
        return QByteArray();
    }
    return output.isNull() ? QByteArray("") : output;
}

void TestInstallOnlyBuild::initTestCase()
{
    QVERIFY(theBuild.isValid());
    const QByteArray configured =
        run(VORN_CMAKE_COMMAND, {"-S", qEnvironmentVariable("VORN_SOURCE_DIR"), "-B", theBuild.path(), "-G", "Ninja",
                                 "-DCMAKE_MAKE_PROGRAM=" VORN_MAKE_PROGRAM, "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
                                 "-DVORN_TESTS=OFF"});
    QVERIFY2(!configured.isNull(), "the configure with VORN_TESTS=OFF failed");
}

void TestInstallOnlyBuild::leavesOutTestsAndBenchmarks()
{
    const QByteArray targets = run(VORN_MAKE_PROGRAM, {"-C", theBuild.path(), "-t", "targets", "all"});
    QVERIFY(!targets.isEmpty());
    QStringList outside;
    for (const QByteArray& line : targets.split('\n')) {
        if (line.startsWith("tests/") || line.startsWith("bench/"))
            outside << QString::fromUtf8(line.left(line.indexOf(':')));
    }
    QVERIFY2(outside.isEmpty(), qPrintable(QString::number(outside.size()) + " outputs, the first: " + outside.value(0)));
}

void TestInstallOnlyBuild::keepsEveryLibraryAndProgram()
{
    const QByteArray full = readFile(qEnvironmentVariable("VORN_BUILD_DIR") + "/targetmap.txt");
    QVERIFY2(!full.isEmpty(), "this build wrote no targetmap.txt");
    QCOMPARE(readFile(theBuild.filePath("targetmap.txt")), full);
}

QTEST_GUILESS_MAIN(TestInstallOnlyBuild)
#include "tst_installonlybuild.moc"
