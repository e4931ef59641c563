// The test tool's command line and main window without a driver: the parsed options and the
// refusals, how the window starts for each, the source switch and its scaled choice, the framed
// and full-screen views, the Close button, and screenshots of both views.

#include "daemonprocess.h"
#include "librarytarget.h"
#include "outputcapture.h"
#include "screenshot.h"
#include "vorntesttest.h"

#include "vorn-test/commandline.h"
#include "vorn-test/qtpaintwidget.h"
#include "vorn-test/vorntest.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QUdpSocket>
#include <QtTest>

#include <memory>

using namespace vorntest;

namespace {
// Searches the whole tree below the window by object name and type. A missing name or a wrong type
// ends the test run through qFatal, so callers use the result without a null check.
template <class T>
T* child(QWidget* window, const char* name)
{
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no %s", name);
    return found;
}

// Drops the parser's verdict, so it suits only lines that are accepted. The first word takes the
// place of the program name, which the parser does not read as an option.
CommandLineArguments parsed(const QStringList& words)
{
    CommandLineArguments arguments;
    parseCommandLineArguments(arguments, QStringList{"VORN Test"} + words);
    return arguments;
}
} // namespace


class TestVorntestWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void commandLine_data();
    void commandLine();
    void windowStart_data();
    void windowStart();
    void tuioSourceForcesScaled();
    void renderSwitches();
    void fullScreenView();
    void closeEndsTheEventLoop();
    void screenshots();

private:
    // The new window is constructed before reset() deletes the previous one, so both exist for a
    // moment. References and child pointers taken from the earlier window dangle after the call.
    VORNTest& open(const QStringList& words = QStringList())
    {
        theWindow.reset(new VORNTest(parsed(words)));
        return *theWindow;
    }

    // A root whose library looks for a daemon where none listens.
    std::unique_ptr<DaemonProcess> theAbsentDaemon;
    // Deleted by cleanup() after each test function and each data row, so no window carries its
    // state into the next.
    std::unique_ptr<VORNTest> theWindow;
};

// The daemon object is made but never started: it only supplies the root that the library of this
// process is pointed at.
void TestVorntestWindow::initTestCase()
{
    theAbsentDaemon.reset(new DaemonProcess);
    QVERIFY2(theAbsentDaemon->isValid(), qPrintable(theAbsentDaemon->error()));
    QVERIFY(LibraryTarget::useInThisProcess(*theAbsentDaemon));
    QUdpSocket probe;
    // Port 0 makes the system choose a free UDP port. The probe releases it at the end of this
    // function, and the windows opened in TUIO mode then use it.
    QVERIFY(probe.bind(QHostAddress(QHostAddress::LocalHost), 0));
    VORNTest::setTuioPort(probe.localPort());
}

void TestVorntestWindow::cleanup()
{
    theWindow.reset();
}

// The rows for refused lines expect the default values: driver source on, TUIO and mouse off,
// device 0.
void TestVorntestWindow::commandLine_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("driver");
    QTest::addColumn<bool>("tuio");
    QTest::addColumn<bool>("mouse");
    QTest::addColumn<int>("device");
    QTest::addColumn<QByteArray>("error");
    // An accepted line must write nothing at all to standard error.
    const QByteArray none;
    QTest::newRow("no option") << QStringList() << true << true << false << false << 0 << none;
    QTest::newRow("-u") << QStringList{"-u"} << true << true << false << false << 0 << none;
    QTest::newRow("-t -m") << QStringList{"-t", "-m"} << true << false << true << true << 0 << none;
    QTest::newRow("--tuio --mouse") << QStringList{"--tuio", "--mouse"} << true << false << true << true << 0 << none;
    QTest::newRow("-m") << QStringList{"-m"} << true << true << false << true << 0 << none;
    QTest::newRow("-d 0") << QStringList{"-d", "0"} << true << true << false << false << 0 << none;
    // A word with a leading minus after -d is taken as its value, not as another option.
    QTest::newRow("-d -3") << QStringList{"-d", "-3"} << true << true << false << false << -3 << none;
    QTest::newRow("-d 3") << QStringList{"-d", "3"} << true << true << false << false << 3 << none;
    QTest::newRow("--device=3") << QStringList{"--device=3"} << true << true << false << false << 3 << none;
    QTest::newRow("--device 3 -t") << QStringList{"--device", "3", "-t"} << true << false << true << false << 3 << none;
    QTest::newRow("-d +4") << QStringList{"-d", "+4"} << true << true << false << false << 4 << none;
    const QByteArray both = "VORN and TUIO events cannot be rendered at the same time\n";
    QTest::newRow("-u -t") << QStringList{"-u", "-t"} << false << true << false << false << 0 << both;
    // The device stays 0 although "-d 2" is valid by itself: a refused line hands over none of its
    // options.
    QTest::newRow("--vorn --tuio -d 2") << QStringList{"--vorn", "--tuio", "-d", "2"} << false << true << false << false
                                        << 0 << both;
    const QByteArray invalid = "Invalid device handle\n";
    QTest::newRow("-d x") << QStringList{"-d", "x"} << false << true << false << false << 0 << invalid;
    // The whole word must be a number; the leading 3 is not enough.
    QTest::newRow("-d 3x") << QStringList{"-d", "3x"} << false << true << false << false << 0 << invalid;
    // An empty value is refused too, rather than read as 0.
    QTest::newRow("--device=") << QStringList{"--device="} << false << true << false << false << 0 << invalid;
}

void TestVorntestWindow::commandLine()
{
    QFETCH(QStringList, words);
    QFETCH(bool, accepted);
    QFETCH(bool, driver);
    QFETCH(bool, tuio);
    QFETCH(bool, mouse);
    QFETCH(int, device);
    QFETCH(QByteArray, error);
    CommandLineArguments arguments;
    // Has to exist before the parser runs, because the refusal is written to standard error during
    // that call.
    OutputCapture errors(STDERR_FILENO);
    QCOMPARE(parseCommandLineArguments(arguments, QStringList{"VORN Test"} + words), accepted);
    QCOMPARE(errors.text(), error);
    QCOMPARE(arguments.driverEvents, driver);
    QCOMPARE(arguments.tuioEvents, tuio);
    QCOMPARE(arguments.mouseEvents, mouse);
    QCOMPARE(arguments.deviceHandle, device);
}

// Without a device the window shows at once; with one it waits for the driver (none here) and
// then shows the framed window.
void TestVorntestWindow::windowStart_data()
{
    // Only the handle 0 counts as no device: a negative handle such as -3 waits just as 2 does.
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<bool>("waits");
    QTest::newRow("no option") << QStringList() << false;
    QTest::newRow("-d 0") << QStringList{"-d", "0"} << false;
    QTest::newRow("-d -3") << QStringList{"-d", "-3"} << true;
    QTest::newRow("-d 2") << QStringList{"-d", "2"} << true;
}

void TestVorntestWindow::windowStart()
{
    QFETCH(QStringList, words);
    QFETCH(bool, waits);
    // Started before the window is constructed, so the measured time cannot come out shorter than
    // the wait of the window itself.
    QElapsedTimer started;
    started.start();
    VORNTest& window = open(words);
    // Looked at straight after construction, before any event is processed, so a window that shows
    // only later counts as waiting.
    QCOMPARE(window.isVisible(), !waits);
    QTRY_VERIFY_WITH_TIMEOUT(window.isVisible(), 10000);
    // This is a lower bound only; the 10 seconds above are the upper one. It catches a window that
    // appears before its fallback time has run out.
    if (waits)
        QVERIFY(started.elapsed() >= VORNTest::kFullScreenFallbackMs);
    QVERIFY(!window.isFullScreen());
    QVERIFY(window.isShowingFullGUI());
    QCOMPARE(window.size(), QSize(800, 600));
    QCOMPARE(window.windowTitle(), QString("VORN Test"));
}

// The TUIO source forces the scaled choice and locks both buttons; going back to the driver source
// restores what the user had chosen before.
void TestVorntestWindow::tuioSourceForcesScaled()
{
    VORNTest& window = open();
    auto* scaled = child<QRadioButton>(&window, "scaledRadioButton");
    auto* nonscaled = child<QRadioButton>(&window, "nonscaledRadioButton");
    auto* label = child<QLabel>(&window, "touchesLabel");
    QVERIFY(scaled->isChecked());
    QVERIFY(window.paintWidget()->isRenderingScaled());
    // Leaves the default on purpose: with scaled still chosen, a choice that was restored could
    // not be told from one that stayed forced.
    nonscaled->click();
    QVERIFY(!window.paintWidget()->isRenderingScaled());

    child<QAction>(&window, "actionTUIOInterface")->trigger();
    QVERIFY(scaled->isChecked());
    QVERIFY(!scaled->isEnabled());
    QVERIFY(!nonscaled->isEnabled());
    QVERIFY(window.paintWidget()->isRenderingScaled());
    QCOMPARE(label->text(), QString("TUIO touches:"));
    // Chosen again: the client is made anew and the choice stays forced.
    child<QAction>(&window, "actionTUIOInterface")->trigger();
    QVERIFY(scaled->isChecked() && !scaled->isEnabled());

    // TUIO was chosen twice in a row above. If the second time had stored the forced choice as the
    // user's own, the non-scaled button would not come back here.
    child<QAction>(&window, "actionVORNInterface")->trigger();
    QVERIFY(nonscaled->isChecked());
    QVERIFY(scaled->isEnabled() && nonscaled->isEnabled());
    QVERIFY(!window.paintWidget()->isRenderingScaled());
    QCOMPARE(label->text(), QString("VORN touches:"));

    // Started in TUIO mode.
    VORNTest& tuio = open({"-t"});
    // The window opened first is gone by now, and scaled, nonscaled and label with it; each check
    // from here looks its child up in the new window.
    QVERIFY(child<QAction>(&tuio, "actionTUIOInterface")->isChecked());
    QVERIFY(!child<QAction>(&tuio, "actionVORNInterface")->isChecked());
    QVERIFY(!child<QRadioButton>(&tuio, "scaledRadioButton")->isEnabled());
    QCOMPARE(child<QLabel>(&tuio, "touchesLabel")->text(), QString("TUIO touches:"));
}

// The -m option and the menu action drive the same switch: the action starts checked, and
// triggering it turns the mouse events off. Qt touch events have a switch of their own that stays
// off until its action is triggered.
void TestVorntestWindow::renderSwitches()
{
    VORNTest& window = open({"-m"});
    QVERIFY(window.paintWidget()->isShowingMouseEvents());
    QVERIFY(child<QAction>(&window, "actionRenderMouseEvents")->isChecked());
    child<QAction>(&window, "actionRenderMouseEvents")->trigger();
    QVERIFY(!window.paintWidget()->isShowingMouseEvents());
    QVERIFY(!window.paintWidget()->isShowingQtTouchEvents());
    child<QAction>(&window, "actionRenderQtTouchEvents")->trigger();
    QVERIFY(window.paintWidget()->isShowingQtTouchEvents());
}

// Both views share one paint widget, which moves between the frame and the full-screen page.
// Strokes, labels and contacts therefore outlive the switch, and the parent widget tells which
// view holds it. Every way in and out is tried: buttons, Escape, Ctrl+F and the menu action.
void TestVorntestWindow::fullScreenView()
{
    VORNTest& window = open();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QtPaintWidget* paint = window.paintWidget();
    auto* stack = child<QStackedWidget>(&window, "stackedWidget");
    auto* fullScreenPage = child<QWidget>(&window, "fullScreenPage");
    auto* frame = child<QWidget>(&window, "frame");
    // This contact is never lifted, so its label must still be there after "Clear". The middle of
    // the surface is used because it stays the middle when the widget changes its size.
    paint->addTouch(1, 0, TouchPosition{QPointF(0.5, 0.5), QVariant()}, "VORN device 1 touch", LabelAbove, -1, false);
    // Delivers what is queued for the paint widget, so the stroke is drawn before the view
    // changes.
    QCoreApplication::sendPostedEvents(paint, 0);

    child<QPushButton>(&window, "fullScreenButton")->click();
    QVERIFY(window.isFullScreen());
    QCOMPARE(stack->currentWidget(), fullScreenPage);
    QCOMPARE(paint->parentWidget(), fullScreenPage);
    QVERIFY(paint->isShowingGrid());
    QVERIFY(!window.menuBar()->isVisible());
    // "Clear" there erases the strokes, not the label of the contact that is down.
    child<QPushButton>(&window, "clearFullScreenButton")->click();
    // The contact at (0.5, 0.5) painted the middle of the canvas; an alpha of 0 there shows that
    // the stroke was erased.
    QCOMPARE(paint->canvas().pixelColor(paint->width() / 2, paint->height() / 2).alpha(), 0);
    // The label ends in 1 for contact index 0, as the shown number counts from one.
    QCOMPARE(paint->shownLabels(), QStringList{"VORN device 1 touch 1"});

    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(!window.isFullScreen());
    QVERIFY(window.isShowingFullGUI());
    QCOMPARE(paint->parentWidget(), frame);
    QVERIFY(!paint->isShowingGrid());
    QVERIFY(window.menuBar()->isVisible());
    // Escape in the framed window does nothing.
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(!window.isFullScreen());

    // The same shortcut has to work in both views, although the menu bar is hidden in full screen.
    QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(window.isFullScreen());
    QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(!window.isFullScreen());
    child<QAction>(&window, "actionToggleFullScreen")->trigger();
    QVERIFY(window.isFullScreen());
    child<QPushButton>(&window, "exitFullScreenButton")->click();
    QVERIFY(window.isShowingFullGUI());
}

void TestVorntestWindow::closeEndsTheEventLoop()
{
    VORNTest& window = open();
    // The click is queued before the loop starts and is delivered inside it, since a quit asked
    // for earlier would have no loop to end. The window as context object drops the call if the
    // window is deleted first.
    QTimer::singleShot(0, &window, [&window] {
        child<QDialogButtonBox>(&window, "buttonBox")->button(QDialogButtonBox::Close)->click();
    });
    // The loop returns 0 when Close ends the program in the regular way.
    QCOMPARE(vorntesttest::runEventLoop(), 0);
}

// Takes both views with the same stroke, from (0.2, 0.3) to (0.6, 0.5). The contact stays down, so
// its label is in the pictures too.
void TestVorntestWindow::screenshots()
{
    VORNTest& window = open();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QtPaintWidget* paint = window.paintWidget();
    paint->addTouch(1, 0, TouchPosition{QPointF(0.2, 0.3), QVariant()}, "VORN device 1 touch", LabelAbove, -1, false);
    paint->updateTouch(1, 0, TouchPosition{QPointF(0.6, 0.5), QVariant()}, -1);
    // The stroke has to be on the canvas before the first picture is taken.
    QCoreApplication::sendPostedEvents(paint, 0);
    QVERIFY(!saveScreenshot(window, "vorntest-mainwindow").isEmpty());
    window.toggleFullScreen();
    QVERIFY(window.isShowingOnlyPaintWidget());
    // Lets the pending layout and paint events of the new view run before the window is captured.
    QCoreApplication::processEvents();
    QVERIFY(!saveScreenshot(window, "vorntest-mainwindow-fullscreen").isEmpty());
}

QTEST_MAIN(TestVorntestWindow)
#include "tst_vorntestwindow.moc"
