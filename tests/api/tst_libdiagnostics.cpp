// The diagnostics steps against the daemon with a scripted USB device and a virtual one: the
// report lines of each step, the monitor block from the desktop's displays, the HID dumps and
// their file names, the driver's captures written into the caller's folder with the caller's
// rights, and the archive of the folder.

#include "apistep.h"
#include "apitest.h"
#include "daemonfixture.h"
#include "emulatedcontrollers.h"
#include "fakeserver.h"
#include "librarytarget.h"
#include "platformfakes.h"

#include "vornapiinternal.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtGui/private/qzipreader_p.h>
#include <QtTest>

#include <sys/stat.h>

#include <memory>

using namespace apitest;

namespace {
const uint kNobody = 65534;

uint OwnerOf(const QString& path)
{
    struct stat info{};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_uid : uint(-1);
}

DisplayInfo Display(const QRect& geometry, bool primary)
{
    DisplayInfo display;
    display.geometry = geometry;
    display.availableGeometry = geometry;
    display.primary = primary;
    return display;
}

QStringList Files(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The entry names of a ZIP file as stored, in order, from its central directory (Qt's reader
// takes leading "/" off the names it shows).
QStringList StoredNames(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {"(unreadable)"};
    const QByteArray zip = file.readAll();
    const QByteArray header("PK\x01\x02", 4);
    QStringList names;
    for (int at = zip.indexOf(header); at >= 0 && at + 46 <= zip.size(); at = zip.indexOf(header, at + 46)) {
        const auto byte = [&](int offset) { return int(quint8(zip.at(at + offset))); };
        const int length = byte(28) | byte(29) << 8;
        names << QString::fromUtf8(zip.mid(at + 46, length));
    }
    return names;
}
}

class TestLibDiagnostics : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void monitors();
    void versionLine();
    void settingsListing();
    void usbDevices();
    void hidDumps();
    void hidDumpNames();
    void capturesInTheCallersFolder();
    void archive();
    void archiveOfAMissingFolder();
    void failedArchiveKeepsTheEarlierOne();

private:
    std::unique_ptr<EmulatedControllers> theRig;
    unsigned char theUsbDevice = 0;
    unsigned char theVirtualDevice = 0;
};

void TestLibDiagnostics::initTestCase()
{
    theRig.reset(new EmulatedControllers({"tsharc-usb"}));
    QVERIFY2(theRig->start(), qPrintable(theRig->error()));
    theUsbDevice = static_cast<unsigned char>(theRig->handle(0));
    QVERIFY(LibraryTarget::useInThisProcess(theRig->daemon()));
    HXApiOpen();
    QVERIFY(waitUntilConnected());
    QCOMPARE(HXApiAddDevice(2, "virtual screen", &theVirtualDevice), 1);
}

void TestLibDiagnostics::cleanupTestCase()
{
    HXApiClose();
    theRig.reset();
}

void TestLibDiagnostics::monitors()
{
    // The primary first; the second display left of it.
    FakeDisplayList desktop;
    desktop.list = {Display(QRect(0, 0, 800, 600), true), Display(QRect(-800, 0, 800, 600), false)};
    ScopedPlatformFake<DisplayList> fake(&desktop);
    QCOMPARE(HXApiRemove(0, "monitorsetupname-1"), 1);
    QCOMPARE(HXApiSetSetting(0, "monitorsetupname-2", "Left screen", 0), 1);

    QStringList report;
    DoMonitors(report);
    QCOMPARE(report, (QStringList{"VORN monitor layout information",
                                  "  found 2 monitors",
                                  "  primary monitor is 1",
                                  "    Monitor 1:        ",
                                  "      Left:   0",
                                  "      Top:    0",
                                  "      Right:  799",
                                  "      Bottom: 599",
                                  "    Monitor 2:        Left screen",
                                  "      Left:   -800",
                                  "      Top:    0",
                                  "      Right:  -1",
                                  "      Bottom: 599"}));

    // The library's monitor queries see the same desktop.
    unsigned long width = 0, height = 0, left = 0, top = 0;
    QCOMPARE(HXApiGetMonitorMetricsForMonitor(2, &width, &height, &left, &top), 1);
    QCOMPARE(long(left), -800L);
    QCOMPARE(HXApiGetMonitorMetricsForMonitor(3, &width, &height, &left, &top), 0);
}

void TestLibDiagnostics::versionLine()
{
    QCOMPARE(HXApiSetSetting(0, "release", "6.1", 0), 1);
    QStringList report;
    DoVersion(report);
    QCOMPARE(HXApiRemove(0, "release"), 1);
    DoVersion(report);
    QCOMPARE(report, (QStringList{"06.00.463.6.1", "06.00.463."}));
}

void TestLibDiagnostics::settingsListing()
{
    QCOMPARE(HXApiSetSetting(0, "apitest.b", "two", 0), 1);
    QCOMPARE(HXApiSetSetting(0, "apitest.a", "one: 1", 0), 1);
    QStringList report;
    DoGet(report, 0);
    QVERIFY(report.indexOf("apitest.a: one: 1") >= 0);
    QCOMPARE(report.indexOf("apitest.b: two"), report.indexOf("apitest.a: one: 1") + 1);
    QStringList names;
    for (const QString& line : report) {
        QVERIFY2(line.contains(": "), qPrintable(line));
        names << line.section(": ", 0, 0);
    }
    QStringList sorted = names;
    sorted.sort();
    QCOMPARE(names, sorted);

    // A device's own listing holds its bind key.
    report.clear();
    DoGet(report, theUsbDevice);
    QVERIFY(!report.filter(QRegularExpression("^connection_key: eef:7224\\..*port:0001\\.$")).isEmpty());
}

void TestLibDiagnostics::usbDevices()
{
    QStringList report;
    DoUSBDevices(report);
    QCOMPARE(report, QStringList{"VID:0xeef PID:0x7224"});
}

// The USB device's descriptors go into a file named after it; the virtual device has none.
void TestLibDiagnostics::hidDumps()
{
    QTemporaryDir folder;
    QStringList report;
    DoDumpHID(report, theUsbDevice, folder);
    DoDumpHID(report, theVirtualDevice, folder);
    QCOMPARE(report, QStringList());
    const QString name = QString("vorn_%1_0eef_7224.hid").arg(theUsbDevice);
    QCOMPARE(Files(folder.path()), QStringList{name});
    QFile dump(folder.filePath(name));
    QVERIFY(dump.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = dump.readAll().split('\n');
    QCOMPARE(lines.value(0), QByteArray("** Interface 0"));
    QVERIFY(lines.value(2).startsWith("0x05 0x0D "));
}

// The identity in a reply names a file only as four hexadecimal digits each.
void TestLibDiagnostics::hidDumpNames()
{
    const quint16 port = DaemonProcess::freePort();
    FakeServer driver;
    QVERIFY(driver.start(QHostAddress::LocalHost, port));
    ApiStep client;
    QVERIFY(client.start(port));
    QVERIFY(driver.answer("diagnostics", {"vid=0eef", "pid=0001", "report:0=** Interface 0", "report:1="}));
    ApiStep::Done done = client.run({"dumphid", "2"});
    QCOMPARE(done.report, QStringList());
    QCOMPARE(Files(client.folder()), QStringList{"vorn_2_0eef_0001.hid"});
    QFile dump(QDir(client.folder()).filePath("vorn_2_0eef_0001.hid"));
    QVERIFY(dump.open(QIODevice::ReadOnly));
    QCOMPARE(dump.readAll(), QByteArray("** Interface 0\n\n"));
    QVERIFY(dump.remove());

    QVERIFY(driver.answer("diagnostics", {"vid=../../x", "pid=0001", "report:0=** Interface 0"}));
    done = client.run({"dumphid", "2"});
    QCOMPARE(done.report.size(), 1);
    QVERIFY2(done.report.first().contains("../../x"), qPrintable(done.report.first()));
    QCOMPARE(Files(client.folder()), QStringList());
}

void TestLibDiagnostics::capturesInTheCallersFolder()
{
    const int uid = geteuid() == 0 ? int(kNobody) : -1;
    ApiStep caller;
    QVERIFY(caller.start(theRig->daemon().port(), uid));
    QCOMPARE(caller.run({"recordraw"}).report, QStringList());
    QCOMPARE(caller.run({"filedebug", "3"}).report, QStringList());
    // A packet of each device.
    const QByteArray touch = EmulatedControllers::touchPacketText(1000, 2000, true);
    theRig->host().command(QString("packet %1 81 %2").arg(theRig->hostId(0)).arg(QString::fromLatin1(touch).remove(' ')));
    QCOMPARE(HXApiPostPacketBytes(theVirtualDevice, "01 02 03"), 1);
    const QString raw = QDir(caller.folder()).filePath("vorn.raw.txt");
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(raw).size() > 0, 10000);
    caller.run({"recordrawend"});
    QCOMPARE(caller.run({"filedebug", "0"}).report, QStringList());

    const uint owner = uid < 0 ? geteuid() : uint(uid);
    QCOMPARE(Files(caller.folder()), (QStringList{"vorn.log", "vorn.raw.txt"}));
    QCOMPARE(OwnerOf(raw), owner);
    QCOMPARE(OwnerOf(QDir(caller.folder()).filePath("vorn.log")), owner);
}

void TestLibDiagnostics::archive()
{
    QTemporaryDir folder;
    QVERIFY(writeText(folder.filePath("report.txt"), "Operating System: test\r\n"));
    QVERIFY(writeText(folder.filePath(".hidden"), "not packed"));
    QVERIFY(QDir(folder.path()).mkdir("dumps"));
    QVERIFY(writeText(folder.filePath("dumps/vorn.crash"), "crashed"));
    QVERIFY(QDir(folder.path()).mkdir("bootlog"));
    // A link to a folder above is not followed: it would never end.
    QVERIFY(QFile::link(folder.path(), folder.filePath("dumps/loop")));
    QTemporaryDir desktop;
    const QString archivePath = desktop.filePath("vorn_diagnostics.zip");
    // An earlier archive is replaced, not added to.
    QVERIFY(writeText(archivePath, QByteArray(5000, 'x')));

    QString failure;
    QVERIFY(DoDiagnosticsEnd(archivePath, folder, &failure));
    QCOMPARE(failure, QString());
    // Every name relative to the folder, which has no entry of its own: none starts with "/".
    const QStringList entries = StoredNames(archivePath);
    QCOMPARE(entries.value(0), QString("report.txt"));
    QStringList sorted = entries;
    sorted.sort();
    QCOMPARE(sorted, (QStringList{"bootlog/", "dumps/", "dumps/vorn.crash", "report.txt"}));
    QZipReader zip(archivePath);
    QCOMPARE(zip.status(), QZipReader::NoError);
    QCOMPARE(zip.fileData("report.txt"), QByteArray("Operating System: test\r\n"));
    QCOMPARE(zip.fileData("dumps/vorn.crash"), QByteArray("crashed"));
}

void TestLibDiagnostics::archiveOfAMissingFolder()
{
    QTemporaryDir folder;
    QVERIFY(folder.remove());
    QTemporaryDir desktop;
    QString failure;
    QVERIFY(!DoDiagnosticsEnd(desktop.filePath("vorn_diagnostics.zip"), folder, &failure));
    QCOMPARE(failure, "The folder " + folder.path() + " does not exist");
    QVERIFY(!QFile::exists(desktop.filePath("vorn_diagnostics.zip")));
}

// A file that cannot be read ends the archive: the earlier one stays whole, nothing half-written
// is left beside it, and the reason names the file.
void TestLibDiagnostics::failedArchiveKeepsTheEarlierOne()
{
    // Write-only for everyone, root included.
    const QString writeOnly = "/proc/sys/vm/drop_caches";
    QVERIFY(QFileInfo::exists(writeOnly));
    QTemporaryDir folder;
    QVERIFY(writeText(folder.filePath("report.txt"), "report"));
    QVERIFY(QDir(folder.path()).mkdir("dumps"));
    QVERIFY(QFile::link(writeOnly, folder.filePath("dumps/unreadable")));
    QTemporaryDir desktop;
    const QString archivePath = desktop.filePath("vorn_diagnostics.zip");
    QVERIFY(writeText(archivePath, "earlier"));

    QString failure;
    QVERIFY(!DoDiagnosticsEnd(archivePath, folder, &failure));
    QCOMPARE(failure, QString("Unable to read dumps/unreadable: Permission denied"));
    QFile earlier(archivePath);
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("earlier"));
    QCOMPARE(Files(desktop.path()), QStringList{"vorn_diagnostics.zip"});

    // A folder that cannot hold the archive.
    failure.clear();
    const QString nowhere = desktop.filePath("missing/vorn_diagnostics.zip");
    QVERIFY(!DoDiagnosticsEnd(nowhere, folder, &failure));
    QVERIFY2(failure.startsWith("Unable to create " + nowhere + ": "), qPrintable(failure));
}

QTEST_MAIN(TestLibDiagnostics)
#include "tst_libdiagnostics.moc"
