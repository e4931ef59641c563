// "VORN TUIO" on a desktop (a private Xvfb with openbox) with "-n" naming an installed
// application: while that application is in front the driver's mouse posting is off, as the
// daemon's records show, and it is on again once another application comes to the front. It runs
// as a user of its own: it leaves mouse emulation alone while a "VORN Gestures" of its user runs,
// and the suite's other tests start theirs as this one's user.

#include "librarytarget.h"
#include "mouseportfixture.h"
#include "openboxserver.h"
#include "testwindow.h"
#include "userprocess.h"
#include "xvfbserver.h"

#include "vornapi.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <unistd.h>

namespace {
constexpr int kWaitMs = 20000;
constexpr int kNobody = 65534;

bool openToAll(const QString& path)
{
    return QFile::setPermissions(path, QFile::permissions(path) | QFile::ReadOther | QFile::ExeOther);
}
}

class TestTuioFrontApplication : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void mouseEmulationFollowsTheFrontApplication();

private:
    bool waitForMousePortOff(int value);

    XvfbServer theServer;
    std::unique_ptr<OpenboxServer> theManager;
    QTemporaryDir theData;
    QTemporaryDir theUserRoot; // the app's root: the daemon's port in its ini
    QTemporaryDir theHome;
    MousePortFixture theFixture;
};

void TestTuioFrontApplication::initTestCase()
{
    QVERIFY2(theServer.start(), qPrintable(theServer.error()));
    theManager = std::make_unique<OpenboxServer>(theServer.displayName());
    QVERIFY2(theManager->start(), qPrintable(theManager->error()));
    const QString applications = theData.filePath(QStringLiteral("applications"));
    QVERIFY(QDir().mkpath(applications));
    for (const char* id : {"org.example.Drawing", "org.example.Other"}) {
        QFile entry(applications + '/' + id + ".desktop");
        QVERIFY(entry.open(QIODevice::WriteOnly));
        entry.write(QByteArray("[Desktop Entry]\nType=Application\nName=") + id + "\nExec=/nonexistent/" + id +
                    "\nStartupWMClass=" + id + "\n");
    }

    theFixture.start();
    const QString ini = theUserRoot.filePath(QStringLiteral("Library/Preferences/vorn/vorn.ini"));
    QVERIFY(QDir().mkpath(QFileInfo(ini).path()));
    QFile file(ini);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[server]\nport=" + QByteArray::number(theFixture.daemon().port()) + "\n");
    file.close();
    for (const QString& path : {theData.path(), theData.filePath(QStringLiteral("applications")), theUserRoot.path(),
                                theUserRoot.filePath(QStringLiteral("Library")),
                                theUserRoot.filePath(QStringLiteral("Library/Preferences")),
                                QFileInfo(ini).path(), ini})
        QVERIFY(openToAll(path));
    QVERIFY(::chown(QFile::encodeName(theHome.path()).constData(), kNobody, kNobody) == 0);
}

void TestTuioFrontApplication::cleanupTestCase()
{
    theFixture.stop();
}

bool TestTuioFrontApplication::waitForMousePortOff(int value)
{
    return QTest::qWaitFor([this, value] { return theFixture.mousePortOff() == value; }, kWaitMs);
}

void TestTuioFrontApplication::mouseEmulationFollowsTheFrontApplication()
{
    UserProcess tuio;
    tuio.setUser(kNobody);
    QProcessEnvironment environment = LibraryTarget::environment(theFixture.daemon());
    environment.insert("VORN_ROOT", theUserRoot.path());
    environment.insert("HOME", theHome.path());
    environment.insert("XDG_CONFIG_HOME", theHome.filePath(QStringLiteral("config")));
    environment.insert("XDG_RUNTIME_DIR", theHome.path());
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("DISPLAY", QString::fromLatin1(theServer.displayName()));
    environment.insert("XDG_DATA_HOME", theData.path());
    environment.insert("XDG_DATA_DIRS", theData.filePath(QStringLiteral("none")));
    tuio.setProcessEnvironment(environment);
    tuio.setProcessChannelMode(QProcess::MergedChannels);
    // Its cursors go to a port nobody listens on.
    tuio.start(QStringLiteral(TUIO_PATH),
               {"-n", "org.example.Drawing", "-p", QString::number(DaemonProcess::freePort())});
    QVERIFY(tuio.waitForStarted(kWaitMs));
    QVERIFY(waitForMousePortOff(0)); // nothing in front yet

    TestWindow drawing;
    QVERIFY(drawing.start(theServer.displayName(), {"--class", "org.example.Drawing"}));
    QVERIFY(drawing.activate());
    QVERIFY2(waitForMousePortOff(1), tuio.readAll().constData());
    TestWindow other;
    QVERIFY(other.start(theServer.displayName(), {"--class", "org.example.Other"}));
    QVERIFY(other.activate());
    QVERIFY2(waitForMousePortOff(0), tuio.readAll().constData());
    QVERIFY(drawing.activate());
    QVERIFY2(waitForMousePortOff(1), tuio.readAll().constData());
    // Nothing in front once the windows have gone.
    other.stop();
    drawing.stop();
    QVERIFY2(waitForMousePortOff(0), tuio.readAll().constData());

    tuio.terminate();
    QVERIFY(tuio.waitForFinished(kWaitMs));
}

QTEST_GUILESS_MAIN(TestTuioFrontApplication)
#include "tst_tuiofrontapplication.moc"
