// The calibration targets on a desktop with a window manager (a private Xvfb and openbox): with
// the Dock and menu bar asked hidden, the program's window is full screen on its monitor and
// above the others, as another client reads it from the window manager's properties.

#include "calibratefixture.h"
#include "openboxserver.h"
#include "programrun.h"
#include "xvfbserver.h"

#include "vornapi.h"

#include <QtTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace calibratetest;

namespace {
// Reads at most 256 items. A property that is absent, or of another type than asked for, gives an
// empty list, so a caller can poll until the window manager has written it.
QList<unsigned long> longsOf(Display* display, Window window, const char* name, Atom type)
{
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    QList<unsigned long> values;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 256, False, type, &actual, &format,
                           &count, &after, &data) == Success && data && format == 32) {
        // Xlib hands out 32-bit items as an array of C longs, which take eight bytes each on
        // 64-bit Linux; reading them as 32-bit integers would give wrong values.
        const auto* longs = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i < count; ++i)
            values.append(longs[i]);
    }
    // Outside the condition above, because Xlib may allocate a buffer even when the property has
    // no items or is not of format 32.
    if (data)
        XFree(data);
    return values;
}

// The managed window of that title; 0 while the window manager has none.
Window managedWindow(Display* display, const QByteArray& title)
{
    XSync(display, False);
    for (unsigned long window : longsOf(display, DefaultRootWindow(display), "_NET_CLIENT_LIST", XA_WINDOW)) {
        char* name = nullptr;
        // A window without a name leaves the pointer null, so it is tested before the comparison.
        // The name is released before the result is used, on both ways out.
        const bool matches = XFetchName(display, Window(window), &name) && name && title == name;
        if (name)
            XFree(name);
        if (matches)
            return Window(window);
    }
    return 0;
}

QRect rootGeometry(Display* display, Window window)
{
    Window root = 0, child = 0;
    int x = 0, y = 0, rootX = 0, rootY = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(display, window, &root, &x, &y, &width, &height, &border, &depth);
    // The position from XGetGeometry is relative to the parent, which can be a frame put around
    // the window by the window manager. Translating the window's own corner (0, 0) gives its place
    // on the screen.
    XTranslateCoordinates(display, window, root, 0, 0, &rootX, &rootY, &child);
    return QRect(rootX, rootY, int(width), int(height));
}
}

class TestCalibrateFullScreen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void targetsCoverTheirMonitorAboveTheOthers();

private:
    std::unique_ptr<DaemonProcess> theDaemon;
};

void TestCalibrateFullScreen::initTestCase()
{
    QVERIFY(QFile::exists(ProgramPath()));
    theDaemon = StartDaemon();
    QVERIFY(theDaemon);
    Set(0, QStringLiteral("interactive_touch"), QStringLiteral("0"));
}

void TestCalibrateFullScreen::cleanupTestCase()
{
    HXApiClose();
    if (theDaemon)
        QVERIFY(theDaemon->stop());
}

void TestCalibrateFullScreen::targetsCoverTheirMonitorAboveTheOthers()
{
    XvfbServer xvfb(QSize(1280, 1024));
    QVERIFY2(xvfb.start(), qPrintable(xvfb.error()));
    // The window manager runs before the program starts, so it is there to manage the program's
    // window from the moment it appears. The display opened below is a separate client, which sees
    // what any other program would.
    OpenboxServer openbox(xvfb.displayName());
    QVERIFY2(openbox.start(), qPrintable(openbox.error()));
    Display* display = XOpenDisplay(xvfb.displayName().constData());
    QVERIFY(display);
    ProgramRun program(theDaemon->root(), {QStringLiteral("device=2")}, xvfb.displayName());
    Window window = 0;
    // The macro evaluates its expression again and again, so the assignment inside it keeps the
    // window found by the last try for the checks below.
    QTRY_VERIFY_WITH_TIMEOUT((window = managedWindow(display, "VORN Calibrate")) != 0, 15000);
    const Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    const Atom above = XInternAtom(display, "_NET_WM_STATE_ABOVE", False);
    // Waited for, because the window manager handles the request in its own time after the window
    // has joined its list.
    QTRY_VERIFY_WITH_TIMEOUT(longsOf(display, window, "_NET_WM_STATE", XA_ATOM).contains(fullScreen), 10000);
    QVERIFY(longsOf(display, window, "_NET_WM_STATE", XA_ATOM).contains(above));
    // The size can change later than the state property, so it gets a wait of its own. The
    // rectangle is the whole screen given to XvfbServer, with no room left for a panel or a frame.
    QTRY_COMPARE_WITH_TIMEOUT(rootGeometry(display, window), QRect(0, 0, 1280, 1024), 10000);
    // Closed while the server still runs: by default Xlib ends the process when it finds its
    // connection broken, and here that would be the test itself.
    XCloseDisplay(display);
    program.kill();
    openbox.stop();
}

QTEST_MAIN(TestCalibrateFullScreen)
#include "tst_calibratefullscreen.moc"
