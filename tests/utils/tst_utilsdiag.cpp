// The utility's diagnostics against the daemon with the scripted USB host: the bundle run with
// its answers from a pipe (the archive on the desktop, its report, crash reports, boot log, raw
// recording, debug log and HID report files), Ctrl+C before its end (as a user without rights,
// whose rights the driver writes the bundle's files with), the driver diagnostics
// request that writes a HID report file and the identities it refuses, and the analysis of such
// files.

#include "utilstest.h"

#include "emulatedcontrollers.h"
#include "fakeserver.h"
#include "fakeusbhost.h"
#include "hidfixtures.h"
#include "hidreports.h"

#include "platformfakes.h"

#include "platform/pathmapper.h"
#include "appkit/diagnostics/diagnosticsbundle.h"
#include "appkit/diagnostics/diagnosticscrashreports.h"
#include "utils/utilscommands.h"
#include "utils/utilsdiag.h"
#include "vorn/hid/hidparser2.h"

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtGui/private/qzipreader_p.h>

#include <fcntl.h>
#include <sys/stat.h>

using namespace utilstest;

namespace {
const unsigned char kVirtual = 3;
const QByteArray kArchive = "vorn_diagnostics.zip";

bool WriteFile(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// This process's home is the one given while the object lives.
class HomeInThisProcess
{
public:
    explicit HomeInThisProcess(const Home& home)
        : theHome(qgetenv("HOME"))
        , theConfig(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/.config"));
    }
    ~HomeInThisProcess()
    {
        qputenv("HOME", theHome);
        qputenv("XDG_CONFIG_HOME", theConfig);
    }

private:
    const QByteArray theHome;
    const QByteArray theConfig;
};

QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The descriptor of a screen whose report names its interface (the maximum-contacts macro).
QByteArray Descriptor()
{
    return hidfixtures::SingleFinger().descriptor;
}

QByteArray Analysis(int interfaceNumber, const QByteArray& descriptor)
{
    return HIDParser2(interfaceNumber, descriptor).Print().toLocal8Bit();
}

// The lines "> ..." of a report, in order.
QStringList Headings(const QStringList& lines)
{
    QStringList headings;
    for (const QString& line : lines) {
        if (line.startsWith("> "))
            headings << line;
    }
    return headings;
}

// The lines of the report between a heading and its "> ".
QStringList Section(const QStringList& lines, const QString& heading)
{
    const int at = lines.indexOf(heading);
    if (at < 0)
        return {"(no " + heading + ")"};
    const int end = lines.indexOf("> ", at);
    return lines.mid(at + 1, end - at - 1);
}

}

class TestUtilsDiag : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void bundle();
    void bundleInterrupted();
    void crashReports();
    void epilogMakesTheDesktop();
    void epilogSaysWhyItFailed();
    void bundleNotWrittenFails();
    void dumpHid();
    void driverIdentityNamesNoFile_data();
    void driverIdentityNamesNoFile();
    void analyseHidFiles_data();
    void analyseHidFiles();
    void wordCounts();

private:
    // The environment of a run with the test's home and temporary folder.
    std::function<void(QProcessEnvironment&)> inHome(const QString& temporary = QString());

    std::unique_ptr<DaemonProcess> theDaemon;
    std::unique_ptr<FakeUsbHost> theHost;
    unsigned char theScreen = 0;
    Home theHome;
};

void TestUtilsDiag::initTestCase()
{
    theDaemon = StartDaemon([](DaemonProcess& daemon) { AddVirtualDevices(daemon, {kVirtual}); }, FakeUsbHost::program());
    QVERIFY(theDaemon);
    theHost = std::make_unique<FakeUsbHost>(theDaemon->process());
    QVERIFY(theHost->plug(0x0eef, 0x7224, 1, EmulatedControllers::descriptor()) > 0);
    theScreen = ConnectedDeviceBesides({kVirtual});
    QVERIFY(theScreen != 0);
}

void TestUtilsDiag::cleanupTestCase()
{
    theHost.reset();
    HXApiClose();
    if (theDaemon)
        QVERIFY(theDaemon->stop());
}

std::function<void(QProcessEnvironment&)> TestUtilsDiag::inHome(const QString& temporary)
{
    return [this, temporary](QProcessEnvironment& environment) {
        theHome.apply(environment);
        if (!temporary.isEmpty())
            environment.insert("TMPDIR", temporary);
    };
}

void TestUtilsDiag::bundle()
{
    // Crash reports of the suite in the system's folder and the user's; others stay.
    const QString system = theDaemon->root() + "/Library/Logs/DiagnosticReports/";
    const QString user = theHome.path() + "/Library/Logs/DiagnosticReports/";
    QVERIFY(WriteFile(system + "vornd_2024-01-02.crash", "daemon crashed"));
    QVERIFY(WriteFile(system + "VORN Daemon.hang", "hang"));
    QVERIFY(WriteFile(system + "Finder.crash", "not ours"));
    QVERIFY(WriteFile(system + "Vorn.crash", "case differs"));
    QVERIFY(WriteFile(user + "vornutils.crash", "utility crashed"));
    QVERIFY(QDir().mkpath(system + "vorn folder"));
    // A device the report shows disabled on a monitor of one segment.
    QCOMPARE(HXApiSetSetting(kVirtual, "device_name", "Panel", 1), 1);
    QCOMPARE(HXApiSetSetting(kVirtual, "enabled", "0", 1), 1);
    QCOMPARE(HXApiSetSetting(kVirtual, "monitor_number", "2", 1), 1);
    QCOMPARE(HXApiSetSetting(0, "monitor_segment_map.2", "1x1", 0), 1);
    QCOMPARE(HXApiSetSetting(0, "monitorsetupname-2", "Left", 0), 1);
    QTemporaryDir temporary;
    QFile::remove(theHome.desktop() + "/" + kArchive);

    Utility diag(*theDaemon, {"diag"}, inHome(temporary.path()));
    QVERIFY(diag.waitForOutput("Analyzing..."));
    QVERIFY(diag.waitForOutput("Please draw a circle and a cross on each touch screen\nPress enter when done\n"));
    QCOMPARE(HXApiPostPacketBytes(kVirtual, "01 02 03"), 1);
    diag.write("\n");
    QVERIFY(diag.waitForOutput("Please draw a short line with 2 fingers on each touch screen\nPress enter when done\n"));
    diag.write("\n");
    const Run result = diag.finish(30000);
    QCOMPARE(result.out, QByteArray("Analyzing...\n"
                                    "Please draw a circle and a cross on each touch screen\nPress enter when done\n"
                                    "Please draw a short line with 2 fingers on each touch screen\nPress enter when done\n"
                                    "A file vorn_diagnostics.zip has been created on your desktop. \n"));
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.status, 0);
    QCOMPARE(HXApiSetSetting(kVirtual, "enabled", "1", 1), 1);
    // The driver writes into no folder of the run any more.
    QCOMPARE(OpenInside(theDaemon->process().processId(), temporary.path()), QStringList());
    QCOMPARE(QDir(temporary.path()).entryList({"vornutils-*"}, QDir::AllEntries | QDir::Hidden), QStringList());

    QZipReader zip(theHome.desktop() + "/" + kArchive);
    QCOMPARE(zip.status(), QZipReader::NoError);
    QStringList files;
    for (const QZipReader::FileInfo& entry : zip.fileInfoList()) {
        // What this host's core dump store holds is not the test's.
        if (entry.isFile && !entry.filePath.startsWith("dumps/coredump-"))
            files << entry.filePath;
    }
    files.sort();
    // A HID report file of each device with a descriptor: the screen, and the virtual device
    // (no USB identity) with its virtual.hid.
    const QString hid = QString("vorn_%1_0eef_7224.hid").arg(theScreen);
    QCOMPARE(files, (QStringList{"bootlog/vorn.log", "dumps/VORN Daemon.hang", "dumps/vornd_2024-01-02.crash",
                                 "dumps/vornutils.crash", "report.txt", "vorn.log", "vorn.raw.txt",
                                 "vorn_3_0000_0000.hid", hid}));
    QCOMPARE(zip.fileData("dumps/vornutils.crash"), QByteArray("utility crashed"));
    QVERIFY(zip.fileData(hid).startsWith("** Interface 0\n\n0x05 0x0D "));
    QVERIFY2(zip.fileData("vorn.raw.txt").contains("01 02 03 \n"), zip.fileData("vorn.raw.txt").constData());
    QVERIFY(!zip.fileData("vorn.log").isEmpty());

    const QByteArray text = zip.fileData("report.txt");
    QVERIFY(text.endsWith("\r\n"));
    QVERIFY(!text.contains("\r\r") && text.count('\n') == text.count("\r\n"));
    const QStringList lines = QString::fromLatin1(text).split("\r\n");
    QCOMPARE(lines.value(0), QString("Operating System: "));
    QCOMPARE(lines.value(1), QSysInfo::prettyProductName());
    QCOMPARE(lines.value(3), QString("Hostname: "));
    QCOMPARE(lines.value(6), QString("System Time: "));
    QVERIFY(QRegularExpression("^20\\d{12}$").match(lines.value(7)).hasMatch());
    QCOMPARE(lines.value(8), QString());
    QStringList headings{"> usbdevices", "> recordraw", "> devices", "> pnpinfo", "> monitors", "> version",
                         "> nodevice get *"};
    for (const unsigned char handle : {kVirtual, theScreen})
        headings << QString("> device %1 get *").arg(handle);
    for (const unsigned char handle : {kVirtual, theScreen})
        headings << QString("> device %1 diag dumphid").arg(handle);
    QStringList expected;
    for (const QString& heading : headings)
        expected << heading << "> ";
    QCOMPARE(Headings(lines), expected);
    QCOMPARE(Section(lines, "> usbdevices"), QStringList{"VID:0xeef PID:0x7224"});
    QCOMPARE(Section(lines, "> recordraw"), QStringList());
    const QStringList devices = Section(lines, "> devices");
    QCOMPARE(devices.size(), 2);
    QCOMPARE(devices.first(), QString("3\tDISABLED\tPanel\tMonitor 2 Left"));
    QVERIFY(Section(lines, "> device 3 get *").contains("device_name: Panel"));
    QVERIFY(Section(lines, "> monitors").value(0).startsWith("VORN monitor layout information"));
}

void TestUtilsDiag::bundleInterrupted()
{
    // As a user without rights of its own (the test runs as root): the driver writes into that
    // user's folder with that user's rights.
    OtherUser user;
    QVERIFY(user.prepare(theDaemon->port()));
    const QString root = user.root().path();
    Utility diag(user.environment(), {"diag"}, user.uid());
    QVERIFY(diag.waitForOutput("Analyzing..."));
    const qint64 daemon = theDaemon->process().processId();
    QStringList open;
    QTRY_COMPARE_WITH_TIMEOUT((open = OpenInside(daemon, root)).size(), 2, 10000);
    for (const QString& file : open) {
        QVERIFY2(file.endsWith("/vorn.raw.txt") || file.endsWith("/vorn.log"), qPrintable(file));
        QCOMPARE(OwnerOf(file), user.owner());
    }
    diag.interrupt();
    const Run result = diag.finish();
    QCOMPARE(result.out, QByteArray("Analyzing...\n"));
    QCOMPARE(result.err, QByteArray("Interrupted: no diagnostics archive written\n"));
    QCOMPARE(result.status, 255);
    QVERIFY(!QFile::exists(user.home().desktop() + "/" + kArchive));
    // Without the epilog's requests the driver would go on writing into the removed folder.
    QCOMPARE(OpenInside(daemon, root), QStringList());
}

// Crash reports where Linux keeps them: apport's folder (plain files of the suite only, never
// through a link or from a pipe) and systemd-coredump's account of each core dump; each report
// cut at its bound, and none past the total.
void TestUtilsDiag::crashReports()
{
    // Only the reports of this case: the earlier ones' folders go, the user's is empty.
    QVERIFY(QDir(PathMapper::map("/Library/Logs/DiagnosticReports/")).removeRecursively());
    const Home home;
    const HomeInThisProcess inHome(home);
    const QString apport = PathMapper::map("/var/crash/");
    QVERIFY(QDir().mkpath(apport));
    QTemporaryDir outside;
    const QByteArray small = "ProblemType: Crash\nExecutablePath: /opt/vorn/bin/vornutils\n";
    QVERIFY(WriteFile(apport + "_opt_vorn_bin_vornutils.0.crash", small));
    QVERIFY(WriteFile(apport + "_opt_vorn_bin_vorn.0.crash", QByteArray(300, 'x')));
    QVERIFY(WriteFile(apport + "_usr_bin_other.0.crash", "not ours"));
    QVERIFY(WriteFile(outside.filePath("secret"), "another user's file"));
    QVERIFY(QFile::link(outside.filePath("secret"), apport + "vorn-link.crash"));
    QCOMPARE(::mkfifo(QFile::encodeName(apport + "vorn.fifo").constData(), 0666), 0);
    const QByteArray first = "           PID: 11 (vorn)\n        Signal: 11 (SEGV)\n\n";
    const QByteArray second = "           PID: 12 (VORN Daemon)\n" + QByteArray(200, 'y') + "\n";
    const QByteArray third = "           PID: 13 (vornutils)\n";
    RecordingCommandRunner coredumpctl;
    coredumpctl.result.standardOutput = first + second + third;
    CommandRunner::setInstance(&coredumpctl);
    QTemporaryDir dumps;
    VornDiagnostics::CrashReportLimits limits;
    limits.perReport = 100;
    limits.total = small.size() + 100 + first.size() + 60;
    VornDiagnostics::CopyCrashReports(dumps.path(), limits);
    CommandRunner::setInstance(nullptr);
    for (const QString& name : QDir(apport).entryList(QDir::Files | QDir::System))
        QFile::remove(apport + name);

    QCOMPARE(coredumpctl.calls().size(), 1);
    const RecordingCommandRunner::Call call = coredumpctl.calls().first();
    QCOMPARE(call.program, QString("/usr/bin/coredumpctl"));
    QCOMPARE(call.arguments.mid(0, 3), (QStringList{"--no-pager", "--reverse", "info"}));
    QVERIFY(call.arguments.contains("COREDUMP_COMM=vorn"));
    QVERIFY(call.arguments.contains("COREDUMP_COMM=VORN Daemon"));
    // The kernel keeps 15 characters of a process name.
    QVERIFY(call.arguments.contains("COREDUMP_COMM=VORNInstallerMe"));

    QCOMPARE(QDir(dumps.path()).entryList(QDir::Files, QDir::Name),
             (QStringList{"_opt_vorn_bin_vorn.0.crash", "_opt_vorn_bin_vornutils.0.crash", "coredump-1-11.txt",
                          "coredump-2-12.txt"}));
    QCOMPARE(Contents(dumps.filePath("_opt_vorn_bin_vornutils.0.crash")), small);
    QCOMPARE(Contents(dumps.filePath("_opt_vorn_bin_vorn.0.crash")), QByteArray(100, 'x') + "\n[cut at 100 of 300 bytes]\n");
    QCOMPARE(Contents(dumps.filePath("coredump-1-11.txt")), first);
    QCOMPARE(Contents(dumps.filePath("coredump-2-12.txt")),
             second.left(60) + QString("\n[cut at 60 of %1 bytes]\n").arg(second.size()).toLatin1());
}

// A home without a desktop folder gets one, for the user alone, and the archive in it.
void TestUtilsDiag::epilogMakesTheDesktop()
{
    Home home;
    QVERIFY(QDir(home.desktop()).removeRecursively());
    const HomeInThisProcess inHome(home);
    QTemporaryDir folder;
    QVERIFY(WriteFile(folder.filePath("report.txt"), "report"));
    QString failure;
    QVERIFY(VornDiagnostics::RunDiagnosticsEpilog(folder, &failure));
    QCOMPARE(failure, QString());
    QCOMPARE(VornDiagnostics::ArchivePath(), home.desktop() + "/" + kArchive);
    QZipReader zip(VornDiagnostics::ArchivePath());
    QCOMPARE(zip.fileData("report.txt"), QByteArray("report"));
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(home.desktop()).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, 0700u);
}

// The run says why: here a file stands where the desktop folder should be.
void TestUtilsDiag::epilogSaysWhyItFailed()
{
    Home home;
    QVERIFY(QDir(home.desktop()).removeRecursively());
    QVERIFY(WriteFile(home.desktop(), "a file"));
    const HomeInThisProcess inHome(home);
    QTemporaryDir folder;
    QString failure;
    QVERIFY(!VornDiagnostics::RunDiagnosticsEpilog(folder, &failure));
    QCOMPARE(failure, home.desktop() + ": Not a directory");
}

void TestUtilsDiag::bundleNotWrittenFails()
{
    // A folder where the archive goes: the run says so and fails for the shell too. In this
    // process, with the pauses shortened and standard input at its end for the two prompts.
    const QString archive = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + "/" + kArchive;
    QVERIFY(QDir().mkpath(archive));
    DiagTimings::analyseMs = 1;
    DiagTimings::promptMs = 1;
    const int input = ::dup(STDIN_FILENO);
    const int empty = ::open("/dev/null", O_RDONLY);
    QVERIFY(input >= 0 && empty >= 0 && ::dup2(empty, STDIN_FILENO) == STDIN_FILENO);
    const Run result = inProcess(DoDiagnostics);
    ::dup2(input, STDIN_FILENO);
    ::close(input);
    ::close(empty);
    DiagTimings::analyseMs = 10000;
    DiagTimings::promptMs = 2000;
    QVERIFY(QDir(archive).removeRecursively());
    QVERIFY2(result.out.contains("Press enter when done\nFailed: "), result.out.constData());
    QCOMPARE(result.status, -1);
}

void TestUtilsDiag::dumpHid()
{
    const QString path = theHome.desktop() + "/vorn_0eef_7224.hid";
    QFile::remove(path);
    Run result = Utility(*theDaemon, On(theScreen, {"diag", "dumphid"}), inHome()).finish();
    QCOMPARE(result.out, "Wrote to " + path.toLocal8Bit() + "\n");
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.status, 1);
    // The driver's lines: the interface, then the descriptor it uses for the screen.
    const QList<QByteArray> lines = Contents(path).split('\n');
    QCOMPARE(lines.mid(0, 2), (QList<QByteArray>{"** Interface 0", ""}));
    QCOMPARE(lines.mid(lines.size() - 2), (QList<QByteArray>{"", ""}));
    QByteArray digits;
    for (const QByteArray& line : lines.mid(2, lines.size() - 4)) {
        QVERIFY2(line.startsWith("0x") && line.endsWith(' '), line.constData());
        digits += QByteArray(line).replace("0x", "").replace(" ", "");
    }
    const QByteArray descriptor = QByteArray::fromHex(digits);
    QVERIFY(descriptor.startsWith("\x05\x0D"));

    result = run(*theDaemon, {"diag", "ah", path});
    QCOMPARE(result.out, "** Interface 0\n\n" + Analysis(0, descriptor));
    QCOMPARE(result.status, 0);

    // A refused request is a failure for the shell too.
    result = Utility(*theDaemon, On(theScreen, {"diag", "report", "x"}), inHome()).finish();
    QCOMPARE(result.err, QByteArray("Unrecognised option\n"));
    QCOMPARE(result.out, QByteArray());
    QCOMPARE(result.status, 255);
}

void TestUtilsDiag::driverIdentityNamesNoFile_data()
{
    QTest::addColumn<QStringList>("reply");
    QTest::addColumn<QString>("file"); // empty: none
    QTest::addColumn<QByteArray>("err");

    const QStringList report{"report:0=** Interface 0", "report:1="};
    QTest::newRow("short identity") << QStringList{"vid=eef", "pid=1"} + report << "vorn_eef_1.hid" << QByteArray();
    QTest::newRow("a path") << QStringList{"vid=../../x", "pid=0001"} + report << ""
                            << QByteArray("No HID report file written: the driver gave the USB identity \"../../x\" "
                                          "\"0001\", not one to four hexadecimal digits each\n");
    QTest::newRow("five digits") << QStringList{"vid=0eef", "pid=00001"} + report << ""
                                 << QByteArray("No HID report file written: the driver gave the USB identity \"0eef\" "
                                               "\"00001\", not one to four hexadecimal digits each\n");
    QTest::newRow("none: a device without USB identity") << report << ""
                                                         << QByteArray("No HID report file written: the driver gave the "
                                                                       "USB identity \"\" \"\", not one to four "
                                                                       "hexadecimal digits each\n");
}

void TestUtilsDiag::driverIdentityNamesNoFile()
{
    QFETCH(QStringList, reply);
    QFETCH(QString, file);
    QFETCH(QByteArray, err);
    // The identity comes from the peer: a stand-in driver gives what the test wants.
    FakeServer driver;
    const quint16 port = DaemonProcess::freePort();
    QVERIFY(driver.start(QHostAddress::LocalHost, port));
    QVERIFY(driver.answer("diagnostics", reply));
    DaemonProcess root;
    QVERIFY(LibraryTarget::prepare(root));
    QFile ini(root.iniFile());
    QVERIFY(ini.open(QIODevice::Append));
    ini.write("\n[server]\nport=" + QByteArray::number(port) + "\n");
    ini.close();
    const QStringList before = QDir(theHome.desktop()).entryList(QDir::Files);
    const Run result = Utility(root, {"diag", "dumphid"}, inHome()).finish();
    QCOMPARE(result.err, err);
    if (file.isEmpty()) {
        QCOMPARE(result.out, QByteArray());
        QCOMPARE(result.status, 255);
        QCOMPARE(QDir(theHome.desktop()).entryList(QDir::Files), before);
    } else {
        QCOMPARE(result.out, "Wrote to " + (theHome.desktop() + "/" + file).toLocal8Bit() + "\n");
        QCOMPARE(result.status, 1);
        QCOMPARE(Contents(theHome.desktop() + "/" + file), QByteArray("** Interface 0\n\n"));
        QVERIFY(QFile::remove(theHome.desktop() + "/" + file));
    }
}

void TestUtilsDiag::analyseHidFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("out");

    const QByteArray single = Descriptor();
    const QByteArray pen = hidfixtures::Pen().descriptor;
    const QByteArray bare = hidreports::DescriptorText(single).mid(QByteArray("** Interface 0\n\n").size());
    QTest::newRow("no interface line: interface 1") << bare << Analysis(1, single);
    QTest::newRow("two interfaces") << hidreports::DescriptorText(single, 0) + hidreports::DescriptorText(pen, 2)
                                    << "** Interface 0\n\n" + Analysis(0, single) + "** Interface 2\n\n" + Analysis(2, pen);
    QTest::newRow("CR LF lines") << hidreports::DescriptorText(single, 3).replace("\n", "\r\n")
                                 << "** Interface 3\n\n" + Analysis(3, single);
    QTest::newRow("the text ends at a NUL") << hidreports::DescriptorText(single, 0) + '\0' + hidreports::DescriptorText(pen, 2)
                                            << "** Interface 0\n\n" + Analysis(0, single);
    QTest::newRow("no number: interface 0") << "** Interface x\n" + bare << "** Interface x\n\n" + Analysis(0, single);
    QTest::newRow("empty") << QByteArray() << Analysis(1, QByteArray());
}

void TestUtilsDiag::analyseHidFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, out);
    QTemporaryDir folder;
    const QString path = folder.filePath("screen.hid");
    QVERIFY(WriteFile(path, file));
    for (const QString& word : QStringList{"ah", "analysehid", "analyzehid"}) {
        const Run result = run(*theDaemon, {"diag", word, path});
        QCOMPARE(result.out, out);
        QCOMPARE(result.err, QByteArray());
        QCOMPARE(result.status, 0);
    }
}

void TestUtilsDiag::wordCounts()
{
    ExpectUsage(run(*theDaemon, {"diag", "ah", "a", "b"}));
    ExpectUsage(run(*theDaemon, {"diagnostics", "dumphid", "1", "2"}));
    const Run missing = run(*theDaemon, {"diag", "ah", "/no/such/file.hid"});
    QCOMPARE(missing.err, QByteArray("Unable to open input file\n"));
    QCOMPARE(missing.out, QByteArray());
    QCOMPARE(missing.status, 255);
}

QTEST_MAIN(TestUtilsDiag)
#include "tst_utilsdiag.moc"
