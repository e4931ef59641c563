// The cursor hidden through XFixes, as the private X server shows it on its screen: hides and
// shows counted, the forced show, the cursor back when the control goes, when the process that
// hid it is killed, and when its connection is lost.

#include "xvfbserver.h"

#include "platform/x11/xfixescursorcontrol.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "xconnections.h"
#include "xuserinput.h" // after Qt: Xlib's macros clash with Qt's headers
#include "xvfbframebuffer.h"

#include <X11/cursorfont.h>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {
constexpr char kChildOption[] = "--hide-the-cursor-and-wait";
const QPoint kPointer(200, 200);
const QRect kAroundThePointer(kPointer - QPoint(20, 20), QSize(40, 40));

// The child: hides the cursor on the display and waits to be killed.
int hideAndWait(const char* display)
{
    XFixesCursorControl cursor(display);
    cursor.hideOnDisplay(CursorControl::kMainDisplay);
    std::printf("hidden\n");
    std::fflush(stdout);
    for (;;)
        pause();
}
}

class TestCursorControl : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void hidesAndShowsAreCounted();
    void aForcedShowShowsWhateverTheCount();
    void theCursorComesBackWhenTheControlGoes();
    void theCursorComesBackWhenTheProcessIsKilled();
    void aLostConnection();

private:
    bool shown() { return theScreen->waitFor(kAroundThePointer, true); }
    bool hidden() { return theScreen->waitFor(kAroundThePointer, false); }

    QTemporaryDir theFramebuffer;
    XvfbServer theServer;
    XUserInput theUser; // keeps the root window's cursor
    std::unique_ptr<XvfbFramebuffer> theScreen;
};

void TestCursorControl::initTestCase()
{
    QVERIFY(theFramebuffer.isValid());
    theServer.setFramebufferDirectory(theFramebuffer.path());
    QVERIFY2(theServer.start(), qPrintable(theServer.error()));
    theScreen = std::make_unique<XvfbFramebuffer>(theFramebuffer.path());
    QVERIFY(theUser.open(theServer.displayName()));
    // A server starts with an empty root cursor: give it one that shows, as a desktop does.
    Display* display = theUser.display();
    XDefineCursor(display, DefaultRootWindow(display), XCreateFontCursor(display, XC_crosshair));
    theUser.move(kPointer);
    QVERIFY(shown());
}

void TestCursorControl::hidesAndShowsAreCounted()
{
    XFixesCursorControl cursor(theServer.displayName());
    QVERIFY(cursor.isVisible());
    cursor.hideOnDisplay(1);
    cursor.hideOnDisplay(2); // the display is not asked: the screen's cursor
    QVERIFY(!cursor.isVisible());
    QVERIFY(hidden());
    cursor.showOnDisplay(1);
    QVERIFY(!cursor.isVisible());
    theUser.move(kPointer + QPoint(1, 1)); // moving does not bring it back
    QVERIFY(hidden());
    cursor.showOnDisplay(2);
    QVERIFY(cursor.isVisible());
    QVERIFY(shown());
    // A show too many is harmless, and the next hide hides again.
    cursor.showOnDisplay(1);
    QVERIFY(cursor.isVisible());
    cursor.hideOnDisplay(1);
    QVERIFY(hidden());
    cursor.showOnDisplay(1);
    QVERIFY(shown());
    QCOMPARE(cursor.setSetsCursorInBackground(true), 0);
}

void TestCursorControl::aForcedShowShowsWhateverTheCount()
{
    XFixesCursorControl cursor(theServer.displayName());
    for (int i = 0; i < 3; ++i)
        cursor.hideOnDisplay(CursorControl::kMainDisplay);
    QVERIFY(hidden());
    cursor.forceShow();
    QVERIFY(cursor.isVisible());
    QVERIFY(shown());
    cursor.hideOnDisplay(CursorControl::kMainDisplay);
    QVERIFY(hidden());
    cursor.showOnDisplay(CursorControl::kMainDisplay);
    QVERIFY(shown());
}

void TestCursorControl::theCursorComesBackWhenTheControlGoes()
{
    {
        XFixesCursorControl cursor(theServer.displayName());
        cursor.hideOnDisplay(CursorControl::kMainDisplay);
        cursor.hideOnDisplay(CursorControl::kMainDisplay);
        QVERIFY(hidden());
    }
    QVERIFY(shown());
}

void TestCursorControl::theCursorComesBackWhenTheProcessIsKilled()
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QLatin1String(kChildOption), QString::fromLatin1(theServer.displayName())});
    QVERIFY(child.waitForStarted());
    QVERIFY(child.waitForReadyRead(10000));
    QCOMPARE(child.readLine().trimmed(), QByteArray("hidden"));
    QVERIFY(hidden());
    child.kill(); // SIGKILL: nothing of the child runs any more
    QVERIFY(child.waitForFinished(10000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    QVERIFY(shown());
}

void TestCursorControl::aLostConnection()
{
    XFixesCursorControl cursor(theServer.displayName());
    cursor.hideOnDisplay(CursorControl::kMainDisplay);
    QVERIFY(hidden());
    // Broken from below: the server forgets what the connection hid.
    QVERIFY(xconnections::breakConnections(theServer.displayName(), {ConnectionNumber(theUser.display())}) >= 1);
    QVERIFY(shown());
    // The next call finds the connection gone, says so once, and counts afresh.
    QTest::ignoreMessage(QtWarningMsg, "The X server went away: the cursor count starts afresh");
    cursor.hideOnDisplay(CursorControl::kMainDisplay);
    QVERIFY(cursor.isVisible());
    // The one after connects again.
    cursor.hideOnDisplay(CursorControl::kMainDisplay);
    QVERIFY(!cursor.isVisible());
    QVERIFY(hidden());
    cursor.showOnDisplay(CursorControl::kMainDisplay);
    QVERIFY(shown());
}

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], kChildOption) == 0)
        return hideAndWait(argv[2]);
    QCoreApplication application(argc, argv);
    TestCursorControl test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cursorcontrol.moc"
