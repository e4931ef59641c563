// The Diagnostics dialog against the real daemon: "Analyzing" until its timer, the two pattern
// pages, the archive on the desktop in the utility's bundle layout (an older one replaced), a
// desktop that cannot take it, and the driver no longer writing into the folder however the
// dialog closes. HOME is the test's own, with a Desktop folder.

#include "consolefixture.h"
#include "modalanswer.h"
#include "openfiles.h"
#include "probeclient.h"

#include "console/diagnostics.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtGui/private/qzipreader_p.h>
#include <QtTest>

namespace {
const unsigned char kPanel = 7;
const QString kArchiveName = "vorn_diagnostics.zip";

QString desktop()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QString archive()
{
    return desktop() + "/" + kArchiveName;
}

int page(Diagnostics& dialog)
{
    return control<QStackedWidget>(dialog, "stackedWidget")->currentIndex();
}

QPushButton* done(Diagnostics& dialog)
{
    return control<QPushButton>(dialog, "btnDone");
}

bool waitForPatterns(Diagnostics& dialog)
{
    QSignalSpy over(dialog.findChild<QTimer*>("analysis"), &QTimer::timeout);
    return page(dialog) == 1 || over.wait(10000);
}

QStringList filesIn(const QString& path)
{
    QZipReader zip(path);
    QStringList files;
    for (const QZipReader::FileInfo& entry : zip.fileInfoList()) {
        if (entry.isFile)
            files << entry.filePath;
    }
    files.sort();
    return files;
}
}

class TestDiagnosticsDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void analyzingThenThePatterns();
    void doneOnTheSecondPatternWritesTheArchive();
    void closingEarlyWritesNothingAndEndsTheRecording();
    void aDesktopThatCannotTakeTheArchive();

private:
    // Whether the daemon still holds a file open in the folder, or records raw packets: then
    // another client cannot start a recording.
    bool driverStillWritesInto(const QString& folder);

    std::unique_ptr<ConsoleFixture> theFixture;
    ProbeClient theOtherClient;
};

void TestDiagnosticsDialog::initTestCase()
{
    Q_INIT_RESOURCE(daemon);
    theFixture.reset(new ConsoleFixture({kPanel}));
    QVERIFY2(theFixture->start(), qPrintable(theFixture->error()));
    QVERIFY(theOtherClient.start(theFixture->daemon().port()));
    QVERIFY(ConsoleFixture::set(kPanel, "device_name", "Front panel"));
}

void TestDiagnosticsDialog::init()
{
    Diagnostics::analysisMs = 100;
    QFile::remove(desktop());
    QDir(desktop()).removeRecursively();
    QVERIFY(QDir().mkpath(desktop()));
}

void TestDiagnosticsDialog::cleanup()
{
    Diagnostics::analysisMs = 15000;
}

bool TestDiagnosticsDialog::driverStillWritesInto(const QString& folder)
{
    if (!OpenInside(theFixture->daemon().process().processId(), folder).isEmpty())
        return true;
    QTemporaryDir elsewhere;
    const ProbeClient::Reply started = theOtherClient.call("recordraw", {"logpath=" + elsewhere.path() + "/raw.txt"});
    theOtherClient.call("recordrawend");
    return !started.ok;
}

void TestDiagnosticsDialog::analyzingThenThePatterns()
{
    Diagnostics::analysisMs = 60000;
    Diagnostics dialog(nullptr);
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QString("Diagnostics"));
    QCOMPARE(page(dialog), 0);
    QCOMPARE(control<QLabel>(dialog, "label_5")->text(), QString("Analyzing"));
    QProgressBar* busy = control<QProgressBar>(dialog, "progressBar");
    QVERIFY(busy->minimum() == 0 && busy->maximum() == 0);
    QVERIFY(!done(dialog)->isEnabled());
    QTimer* analysis = dialog.findChild<QTimer*>("analysis");
    QVERIFY(analysis->isActive() && analysis->isSingleShot());
    QCOMPARE(analysis->interval(), 60000);
    // The report is in the folder already, and the driver records into it.
    QVERIFY(QFile::exists(dialog.folder() + "/report.txt"));
    QVERIFY(driverStillWritesInto(dialog.folder()));

    dialog.OnAnalysisComplete();
    QCOMPARE(page(dialog), 1);
    QVERIFY(done(dialog)->isEnabled());
    QVERIFY(!control<QLabel>(dialog, "label_2")->pixmap(Qt::ReturnByValue).isNull());
    done(dialog)->click();
    QCOMPARE(page(dialog), 2);
    QCOMPARE(control<QLabel>(dialog, "label_6")->pixmap(Qt::ReturnByValue).size(), QSize(502, 400));
    QVERIFY(!QFile::exists(archive()));
}

void TestDiagnosticsDialog::doneOnTheSecondPatternWritesTheArchive()
{
    {
        QFile older(archive());
        QVERIFY(older.open(QIODevice::WriteOnly) && older.write("an older run") > 0);
    }
    std::unique_ptr<Diagnostics> dialog(new Diagnostics(nullptr));
    dialog->show();
    const QString folder = dialog->folder();
    QVERIFY(waitForPatterns(*dialog));
    QVERIFY(done(*dialog)->isEnabled());
    // A raw packet while the user draws.
    QCOMPARE(HXApiPostPacketBytes(kPanel, "01 02 03"), 1);
    QVERIFY(theFixture->drain());
    done(*dialog)->click();
    QCOMPARE(page(*dialog), 2);
    {
        QFile older(archive());
        QVERIFY(older.open(QIODevice::ReadOnly));
        QCOMPARE(older.readAll(), QByteArray("an older run"));
    }
    done(*dialog)->click();
    QCOMPARE(page(*dialog), 3);
    // The last page names the file the user is to send, where it really is.
    QCOMPARE(control<QLabel>(*dialog, "label_4")->text(),
             QString("A file vorn_diagnostics.zip has been created on your desktop. \n\nIt was written to %1.")
                 .arg(archive()));

    QZipReader zip(archive());
    QCOMPARE(zip.status(), QZipReader::NoError);
    const QStringList files = filesIn(archive());
    for (const char* name : {"bootlog/vorn.log", "report.txt", "vorn.log", "vorn.raw.txt"})
        QVERIFY2(files.contains(name), qPrintable(files.join(", ")));
    QVERIFY(zip.fileData("report.txt").startsWith("Operating System: \r\n"));
    QVERIFY(zip.fileData("report.txt").contains("> device 7 get *\r\n"));
    QVERIFY(zip.fileData("vorn.raw.txt").contains("01 02 03 "));
    // The driver stopped writing into the folder when the archive was made.
    QVERIFY(!driverStillWritesInto(folder));

    // Done on the last page closes the dialog and writes nothing more.
    QVERIFY(QFile::remove(archive()));
    done(*dialog)->click();
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    dialog.reset();
    QVERIFY(!QFile::exists(archive()));
    QVERIFY(!QDir(folder).exists());
}

void TestDiagnosticsDialog::closingEarlyWritesNothingAndEndsTheRecording()
{
    QString folder;
    {
        Diagnostics dialog(nullptr);
        dialog.show();
        folder = dialog.folder();
        QVERIFY(waitForPatterns(dialog));
        QVERIFY(driverStillWritesInto(folder));
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
    }
    QVERIFY(!QFile::exists(archive()));
    QVERIFY(!QDir(folder).exists());
    QVERIFY(!driverStillWritesInto(folder));
}

void TestDiagnosticsDialog::aDesktopThatCannotTakeTheArchive()
{
    // A file where the desktop folder should be: nothing can be written inside it, also as root.
    QVERIFY(QDir(desktop()).removeRecursively());
    {
        QFile blocker(desktop());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    Diagnostics dialog(nullptr);
    dialog.show();
    QVERIFY(waitForPatterns(dialog));
    done(dialog)->click();
    QString title, text;
    answerNextModal(this, [&](QWidget* modal) {
        QMessageBox* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    done(dialog)->click();
    QCOMPARE(title, QString("VORN"));
    QCOMPARE(text, "Failed: " + desktop() + ": Not a directory");
    QCOMPARE(page(dialog), 3);
    QVERIFY(!driverStillWritesInto(dialog.folder()));
}

QTEST_MAIN(TestDiagnosticsDialog)
#include "tst_diagnosticsdialog.moc"
