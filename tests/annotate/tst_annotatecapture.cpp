// Screenshots of the monitors in use, under a private X server: one PNG per monitor with the
// annotations on it, a monitor without a screen reported as failed, and the capture folder
// refused when it is missing or others may write it or change the way to it.

#include "daemonfixture.h"
#include "daemonprocess.h"
#include "librarytarget.h"
#include "xvfbserver.h"
#include "xvfbtestmain.h"

#include "annotate/applicationmanager.h"
#include "annotate/qtpaintwidget.h"
#include "annotate/qtpaintwindow.h"
#include "annotate/screenshots.h"

#include "vornapi.h"

#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using namespace vornannotate;

class TestAnnotateCapture : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void savesEveryMonitorInUse();
    void refusedFolders_data();
    void refusedFolders();
    void picturesFolder_data();
    void picturesFolder();

private:
    void setCapturePath(const QString& path)
    {
        QVERIFY(HXApiSetSetting(0, "annotate_capture_path", path.toUtf8().constData(), 1));
    }

    std::unique_ptr<DaemonProcess> theDaemon;
    QTemporaryDir theFolder;
};

void TestAnnotateCapture::initTestCase()
{
    theDaemon.reset(new DaemonProcess);
    QVERIFY2(theDaemon->isValid(), qPrintable(theDaemon->error()));
    QCOMPARE(theDaemon->run({"-dbinitonly"}), 0);
    sqlOnFile(theDaemon->databaseFile(), {"insert into vorn_connection (id, id_vorn_controller, connection_key) "
                                          "values (7, 2, 'virtual.a'), (8, 2, 'virtual.b'), (9, 2, 'virtual.c')"});
    QVERIFY(LibraryTarget::useInThisProcess(*theDaemon));
    QVERIFY(theDaemon->start());
    HXApiOpen();
    QVERIFY(QTest::qWaitFor([] { return HXApiIsDriverConnected() != 0; }, 15000));
    QVERIFY(HXApiSetSetting(0, "monitorsetupmetrics", "0:0:1023:1279:0:0:1023:1279:1280:0:1023:2559", 1));
    QVERIFY(HXApiSetSettingFromInt(7, "monitor_number", 1, 1));
    QVERIFY(HXApiSetSettingFromInt(8, "monitor_number", 1, 1));
    QVERIFY(HXApiSetSettingFromInt(9, "monitor_number", 2, 1));
    QVERIFY(theFolder.isValid());
    QVERIFY(QFile::setPermissions(theFolder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)));
}

void TestAnnotateCapture::cleanupTestCase()
{
    HXApiClose();
    if (theDaemon)
        QVERIFY(theDaemon->stop());
}

void TestAnnotateCapture::savesEveryMonitorInUse()
{
    // A red stroke across the canvas of monitor 1, on screen before the capture.
    QtPaintWindow window(QRect(0, 0, 1280, 1024));
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QtPaintWidget* paint = window.paintWidget();
    paint->setColor(Qt::red);
    paint->setAlpha(255);
    paint->setLineWidth(30);
    paint->addTouch(7, 0, QPointF(0.1, 0.5), -1, false);
    paint->updateTouch(7, 0, QPointF(0.9, 0.5), -1);
    paint->removeTouch(7, 0);
    QCoreApplication::sendPostedEvents();
    paint->repaint();
    QApplication::sync();
    QTest::qWait(200); // the X server composes the window

    setCapturePath(theFolder.path());
    const QString report = saveScreenshots(QPoint(10, 10));
    const QStringList files = QDir(theFolder.path()).entryList({"annotate-capture-monitor-1-*.png"});
    QCOMPARE(files.size(), 1);
    // Written under a name of its own first: nothing of that is left.
    QCOMPARE(QDir(theFolder.path()).entryList(QDir::Files | QDir::Hidden), files);
    const QString saved = theFolder.path() + '/' + files.first();
    const QString failed = saved;
    QString failedFile = failed;
    failedFile.replace("monitor-1-", "monitor-2-");
    QCOMPARE(report, QStringLiteral("Saved screenshot to:\n%1\n\nFailed to save screenshot to:\n%2: no screen shows this monitor")
                         .arg(saved, failedFile));
    QVERIFY(!QFile::exists(failedFile));
    const QImage picture(saved);
    QCOMPARE(picture.size(), QSize(1280, 1024));
    QCOMPARE(picture.pixelColor(640, 512), QColor(Qt::red));
}

void TestAnnotateCapture::refusedFolders_data()
{
    QTest::addColumn<QStringList>("tree");  // folders below the test folder: "<name> <mode>", "<link> -> <target>"
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("unused");    // a folder that must stay without captures

    const QString denied = "Error: do not have permission to save to screen capture path:";
    QTest::newRow("missing") << QStringList() << "missing" << "Error: the screen capture save path does not exist:" << "";
    QTest::newRow("writable by others") << QStringList{"shared 0777"} << "shared" << denied << "shared";
    // A sticky folder keeps others from replacing what lies in it, not from reading what lands there.
    QTest::newRow("writable by others, sticky") << QStringList{"shared 01777"} << "shared" << denied << "shared";
    QTest::newRow("writable by the group, sticky") << QStringList{"team 01770"} << "team" << denied << "team";
    QTest::newRow("a private folder in a parent others write")
        << QStringList{"open 0777", "open/mine 0700"} << "open/mine" << denied << "open/mine";
    QTest::newRow("a link another user owns") << QStringList{"good 0700", "theirs -> good"} << "theirs" << denied << "good";
}

void TestAnnotateCapture::refusedFolders()
{
    QFETCH(QStringList, tree);
    QFETCH(QString, folder);
    QFETCH(QString, problem);
    QFETCH(QString, unused);
    QTemporaryDir here(theFolder.path() + "/row-XXXXXX");
    QVERIFY(here.isValid());
    for (const QString& line : tree) {
        const QStringList fields = line.split(' ');
        const QByteArray path = QFile::encodeName(here.path() + '/' + fields.first());
        if (fields.at(1) == "->") {
            if (::geteuid() != 0)
                QSKIP("giving a link to another user needs root");
            QVERIFY(::symlink(QFile::encodeName(here.path() + '/' + fields.at(2)).constData(), path.constData()) == 0);
            QVERIFY(::lchown(path.constData(), 65534, 65534) == 0);
        } else {
            QVERIFY(::mkdir(path.constData(), 0700) == 0);
            QVERIFY(::chmod(path.constData(), mode_t(fields.at(1).toUInt(nullptr, 8))) == 0);
        }
    }
    const QString path = here.path() + '/' + folder;
    setCapturePath(path);
    const QString report = saveScreenshots(QPoint(10, 10));
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    QVERIFY2(report.startsWith(problem + '\n' + path + "\n(Using default path instead)\n\nSaved screenshot to:\n" + pictures
                               + "/annotate-capture-monitor-1-"),
             qPrintable(report));
    if (!unused.isEmpty())
        QVERIFY(QDir(here.path() + '/' + unused).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

void TestAnnotateCapture::picturesFolder_data()
{
    QTest::addColumn<bool>("blocked"); // a file where the pictures folder goes
    QTest::newRow("missing: made for the user alone") << false;
    QTest::newRow("a file in its place: the reason shown") << true;
}

// A home without a pictures folder: the capture makes it; where it cannot, it says why.
void TestAnnotateCapture::picturesFolder()
{
    QFETCH(bool, blocked);
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(".config")));
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (blocked) {
        QFile file(pictures);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    setCapturePath(QString());
    const QString report = saveScreenshots(QPoint(10, 10));
    qputenv("HOME", oldHome);
    qputenv("XDG_CONFIG_HOME", oldConfig);

    QCOMPARE(pictures, home.filePath("Pictures"));
    if (blocked) {
        const QRegularExpression failed("^Failed to save screenshots to:\n" + QRegularExpression::escape(pictures)
                                        + "/annotate-capture-monitor-1-[0-9.-]+\\.png: "
                                        + QRegularExpression::escape(pictures) + ": Not a directory\n");
        QVERIFY2(failed.match(report).hasMatch(), qPrintable(report));
        return;
    }
    QVERIFY2(report.startsWith("Saved screenshot to:\n" + pictures + "/annotate-capture-monitor-1-"), qPrintable(report));
    QCOMPARE(QDir(pictures).entryList({"annotate-capture-monitor-1-*.png"}).size(), 1);
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(pictures).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, 0700u);
}

int main(int argc, char** argv)
{
    return runOnXvfb<TestAnnotateCapture>(argc, argv, QSize(1280, 1024));
}

#include "tst_annotatecapture.moc"
