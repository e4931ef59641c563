// The screen magnifier on a private X server, as the user would see it: without a desktop
// magnifier the suite's own zoom window shows the scaled area around the pointer (read back by
// another client from the screen), follows the pointer and lets clicks through; under GNOME the
// magnifier's settings are read and written with gsettings (a stand-in on the path answers and
// records them, one that hangs is killed), a zoom going on from the factor the user's magnifier
// has; under KDE KWin's zoom shortcuts reach kglobalaccel (a stand-in on a private session bus).

#include "platform/x11/kwinzoom.h"
#include "platform/x11/x11screenmagnifier.h"
#include "platform/x11/x11windowproperties.h"
#include "platform/x11/zoomwindow.h"

#include "dbussession.h"
#include "scopedenvironment.h"
#include "screenshot.h"
#include "xvfbserver.h"
#include "xvfbtestmain.h"

#include <QApplication>
#include <QDBusConnection>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "xeventwindow.h" // after Qt: Xlib's macros clash with Qt's headers
#include "xuserinput.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <cmath>
#include <memory>
#include <optional>

namespace {
// Upper limit for each polled check, not a fixed delay: the QTRY macros go on as soon as their
// condition holds, so a long limit costs time just when a check fails.
constexpr int kWaitMs = 10000;
constexpr int kFrame = 3; // the window's frame and a pixel of rounding

// Every pixel tells where it is: red and green the low bytes of x and y, blue their high bits.
quint32 patternPixel(int x, int y)
{
    // Four high bits of each coordinate fit into blue, so the code is unique for 0 to 4095 in both
    // directions; a larger screen would repeat the pattern. For (840, 325), or 0x348 and 0x145,
    // red is 0x48, green 0x45 and blue 0x13.
    const quint32 blue = quint32((x >> 8) & 0xF) | quint32(((y >> 8) & 0xF) << 4);
    return (quint32(x & 0xFF) << 16) | (quint32(y & 0xFF) << 8) | blue;
}

// The inverse of patternPixel() for coordinates below 4096: 0x484513 gives x = 0x48 | 3 << 8 = 840
// and y = 0x45 | 1 << 8 = 325. A pixel that is not from the pattern still decodes to some point,
// which largestMiss() then sees as a distance.
QPoint patternPoint(quint32 pixel)
{
    const int blue = int(pixel & 0xFF);
    return {int((pixel >> 16) & 0xFF) | ((blue & 0xF) << 8), int((pixel >> 8) & 0xFF) | ((blue >> 4) << 8)};
}

// The pattern across the screen, in a window that records the clicks it gets.
class PatternWindow : public XEventWindow
{
public:
    // Hides the base class's open(), hence the qualified call below. The pattern must be drawn for
    // a 24-bit visual, since the image and the pixmap are both made at that depth; ButtonPressMask
    // is what lets next() hand out the clicks.
    bool open(const QByteArray& displayName, const QSize& size)
    {
        if (!XEventWindow::open(displayName, QRect(QPoint(), size), ButtonPressMask))
            return false;
        Display* d = display();
        // With no data and 0 bytes per line, Xlib works out the row length itself from the width
        // and the 32-bit padding. The buffer can therefore be allocated just after this call; at
        // 32 bits a pixel a row of 1280 takes 5120 bytes.
        XImage* image = XCreateImage(d, DefaultVisual(d, DefaultScreen(d)), 24, ZPixmap, 0, nullptr,
                                     unsigned(size.width()), unsigned(size.height()), 32, 0);
        // Must come from malloc(): XDestroyImage() below frees the pixel buffer together with the
        // image.
        image->data = static_cast<char*>(malloc(size_t(image->bytes_per_line) * size_t(size.height())));
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x)
                XPutPixel(image, x, y, patternPixel(x, y));
        }
        const Pixmap background = XCreatePixmap(d, window(), unsigned(size.width()), unsigned(size.height()), 24);
        XPutImage(d, background, DefaultGC(d, DefaultScreen(d)), image, 0, 0, 0, 0, unsigned(size.width()),
                  unsigned(size.height()));
        XDestroyImage(image);
        // As a background the pattern is repainted by the server itself wherever the zoom window
        // uncovers it, so this client needs no Expose handling. The server keeps the pixmap as
        // long as the window uses it, which is why the id can be freed at once.
        XSetWindowBackgroundPixmap(d, window(), background);
        XFreePixmap(d, background);
        // Setting a background does not repaint what is already shown; clearing does. The XSync
        // after it makes sure that the pattern is drawn before another connection reads the
        // screen.
        XClearWindow(d, window());
        XSync(d, False);
        return true;
    }
};

// What another client sees: the mapped override-redirect window other than the pattern, and
// the screen's pixels.
class Observer
{
public:
    explicit Observer(Display* display, Window pattern)
        : theDisplay(display)
        , thePattern(pattern)
    {
    }

    // Looks through the root's direct children, which the server lists from bottom to top, so with
    // several matches the topmost one wins. The result is empty when the query fails or nothing
    // matches, and then *id is left untouched.
    std::optional<QRect> zoomWindow(Window* id = nullptr) const
    {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        std::optional<QRect> found;
        if (!XQueryTree(theDisplay, DefaultRootWindow(theDisplay), &root, &parent, &children, &count))
            return found;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes{};
            if (children[i] == thePattern || !XGetWindowAttributes(theDisplay, children[i], &attributes))
                continue;
            if (attributes.map_state == IsViewable && attributes.override_redirect) {
                found = QRect(attributes.x, attributes.y, attributes.width, attributes.height);
                if (id)
                    *id = children[i];
            }
        }
        // The list from XQueryTree() belongs to the caller, and it is null when the root has no
        // children.
        if (children)
            XFree(children);
        return found;
    }

    // Reading the root window brings in the windows on it that share its depth, so one picture
    // holds both the pattern and the zoom window above it. The mask drops the padding byte of a
    // 32-bit pixel, which carries no colour.
    QImage screen() const
    {
        XWindowAttributes root{};
        XGetWindowAttributes(theDisplay, DefaultRootWindow(theDisplay), &root);
        XImage* image = XGetImage(theDisplay, DefaultRootWindow(theDisplay), 0, 0, unsigned(root.width),
                                  unsigned(root.height), AllPlanes, ZPixmap);
        QImage picture(root.width, root.height, QImage::Format_RGB32);
        for (int y = 0; y < root.height; ++y) {
            for (int x = 0; x < root.width; ++x)
                picture.setPixel(x, y, QRgb(XGetPixel(image, x, y) & 0xFFFFFF));
        }
        XDestroyImage(image);
        return picture;
    }

    // Asks the server in root coordinates, so it also sees pointer moves that were made over other
    // connections, such as a pan by the magnifier.
    QPoint pointer() const
    {
        Window root = 0, child = 0;
        int x = 0, y = 0, wx = 0, wy = 0;
        unsigned mask = 0;
        XQueryPointer(theDisplay, DefaultRootWindow(theDisplay), &root, &child, &x, &y, &wx, &wy, &mask);
        return {x, y};
    }

private:
    Display* theDisplay;
    Window thePattern;
};

// The area the window should show: window / factor, centred on the pointer.
QRect shownArea(const QPoint& pointer, const QSize& window, double factor)
{
    // A 320x256 window at factor 2 shows 160x128. Centred on (400, 500) that starts at (321, 437),
    // since QRect takes the left and upper of the two middle pixels for an even size. The area is
    // not clamped to the screen, so callers need a pointer well away from the edges.
    QRect area(QPoint(), QSize(int(std::lround(window.width() / factor)), int(std::lround(window.height() / factor))));
    area.moveCenter(pointer);
    return area;
}

// The largest distance between where a pixel of the zoom window came from and where the scaled
// area puts it.
int largestMiss(const QImage& screen, const QRect& window, const QRect& source)
{
    // Compares pixel centres at every seventh pixel and rounds the larger of the two axis
    // distances up. With a source at x = 321, 160 wide in a 320 window, column 3 expects 321 + 3.5
    // / 2 = 322.75; pattern pixel 322 has its centre at 322.5, so the miss of 0.25 counts as 1. A
    // window of 6 pixels or less has no samples and gives 0.
    int miss = 0;
    for (int j = kFrame; j < window.height() - kFrame; j += 7) {
        for (int i = kFrame; i < window.width() - kFrame; i += 7) {
            const QPoint shown = patternPoint(screen.pixel(window.x() + i, window.y() + j) & 0xFFFFFF);
            const QPointF expected(source.x() + (i + 0.5) * source.width() / window.width(),
                                   source.y() + (j + 0.5) * source.height() / window.height());
            miss = qMax(miss, int(std::ceil(qMax(std::fabs(shown.x() + 0.5 - expected.x()),
                                                 std::fabs(shown.y() + 0.5 - expected.y())))));
        }
    }
    return miss;
}

// Writes an executable script; false on error.
bool writeScript(const QString& path, const QByteArray& text)
{
    // The local QFile closes when the function returns. That matters beyond flushing the text:
    // Linux refuses to execute a file that is still open for writing.
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size()
        && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QStringList linesOf(const QString& path)
{
    // A log that does not exist yet, because nothing has called the script, reads as an empty
    // list. Tests can therefore poll it from the start.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A gsettings on the path that records each call and answers the two readings with the values
// given; with hangFirst its first call never ends (and is not recorded).
class GsettingsStandIn
{
public:
    GsettingsStandIn(const QString& folder, const QByteArray& enabled, const QByteArray& factor, bool hangFirst = false)
        : theLog(folder + QStringLiteral("/gsettings.log"))
        , theHung(folder + QStringLiteral("/hung"))
    {
        QByteArray script = "#!/bin/sh\n";
        // The marker file makes the hang happen once: the first call creates it and sleeps, later
        // calls find it and go on to the log. With exec the shell becomes the sleep, so killing
        // the process that was started ends the sleep too and leaves no child behind.
        if (hangFirst)
            script += "if [ ! -e '" + theHung.toUtf8() + "' ]; then : > '" + theHung.toUtf8() + "'; exec sleep 600; fi\n";
        // The call is logged before it is answered. The case looks at the first and third
        // argument, so "get <schema> mag-factor" matches "get mag-factor" whatever the schema is,
        // and a set matches nothing and prints nothing. The answers are pasted in as shell words,
        // so quotes inside them are taken off by the shell.
        script += "echo \"$*\" >> '" + theLog.toUtf8() + "'\n"
                  "case \"$1 $3\" in\n"
                  "'get screen-magnifier-enabled') echo " + enabled + ";;\n"
                  "'get mag-factor') echo " + factor + ";;\n"
                  "esac\n";
        // A constructor cannot return the failure, so it is kept for written(), which the tests
        // check before they build a magnifier.
        theWritten = writeScript(folder + QStringLiteral("/gsettings"), script);
    }

    bool written() const { return theWritten; }
    bool hung() const { return QFile::exists(theHung); }
    QStringList calls() const { return linesOf(theLog); }
    QStringList sets() const { return calls().filter(QRegularExpression(QStringLiteral("^set "))); }

private:
    QString theLog;
    QString theHung;
    bool theWritten = false;
};

}

// kglobalaccel's component object for KWin: the shortcuts invoked, in order.
class KGlobalAccelStandIn : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.kglobalaccel.Component")
public:
    // Filled by calls that come in over the bus, so a test has to poll it with the event loop
    // running rather than compare it right after the request.
    QStringList invoked;

public slots:
    void invokeShortcut(const QString& name) { invoked.append(name); }
};

class TestScreenMagnifier : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void theMagnifierOfTheDesktop_data();
    void theMagnifierOfTheDesktop();
    void theWindowNeverCoversTheAreaItShows_data();
    void theWindowNeverCoversTheAreaItShows();
    void theZoomWindowShowsTheScaledAreaAroundThePointer();
    void theGnomeMagnifierGetsTheSettingsAsked();
    void aZoomGoesOnFromTheUsersMagnifier_data();
    void aZoomGoesOnFromTheUsersMagnifier();
    void aGsettingsThatHangsIsKilled();
    void kwinZoomsByItsShortcuts();

private:
    Display* theDisplay = nullptr;
    X11WindowProperties theProperties;
    QSize theScreen;
};

void TestScreenMagnifier::initTestCase()
{
    // A connection of the test's own, apart from Qt's. What Observer reads through it is the
    // server's state and not something the magnifier's side remembers.
    theDisplay = XOpenDisplay(qgetenv("DISPLAY").constData());
    QVERIFY(theDisplay);
    theScreen = QSize(DisplayWidth(theDisplay, DefaultScreen(theDisplay)), DisplayHeight(theDisplay, DefaultScreen(theDisplay)));
    WindowProperties::setInstance(&theProperties);
}

void TestScreenMagnifier::cleanupTestCase()
{
    // The instance points at a member of this object, so it is taken back before that member is
    // destroyed.
    WindowProperties::setInstance(nullptr);
    XCloseDisplay(theDisplay);
}

void TestScreenMagnifier::theMagnifierOfTheDesktop_data()
{
    QTest::addColumn<QByteArray>("desktops");
    QTest::addColumn<bool>("gsettings");
    QTest::addColumn<bool>("bus");
    QTest::addColumn<bool>("screen");
    // The kind travels as an int, which spares the enum a metatype registration; the test casts
    // the answer of kindFor() in the same way.
    QTest::addColumn<int>("kind");
    QTest::newRow("GNOME") << QByteArray("GNOME") << true << true << true << int(X11ScreenMagnifier::Gnome);
    // The variable may hold a list separated by colons, and GNOME counts at any place in it. This
    // row also has no bus, which shows that the GNOME magnifier depends on gsettings alone.
    QTest::newRow("Ubuntu's GNOME") << QByteArray("ubuntu:GNOME") << true << false << true << int(X11ScreenMagnifier::Gnome);
    QTest::newRow("GNOME without gsettings") << QByteArray("GNOME") << false << true << true << int(X11ScreenMagnifier::OwnWindow);
    QTest::newRow("KDE") << QByteArray("KDE") << true << true << true << int(X11ScreenMagnifier::KWin);
    QTest::newRow("KDE without its bus") << QByteArray("KDE") << true << false << true << int(X11ScreenMagnifier::OwnWindow);
    QTest::newRow("Xfce") << QByteArray("XFCE") << true << true << true << int(X11ScreenMagnifier::OwnWindow);
    QTest::newRow("no desktop named") << QByteArray() << false << false << true << int(X11ScreenMagnifier::OwnWindow);
    QTest::newRow("no screen") << QByteArray("XFCE") << false << false << false << int(X11ScreenMagnifier::NoMagnifier);
}

void TestScreenMagnifier::theMagnifierOfTheDesktop()
{
    QFETCH(QByteArray, desktops);
    QFETCH(bool, gsettings);
    QFETCH(bool, bus);
    QFETCH(bool, screen);
    QFETCH(int, kind);
    QCOMPARE(int(X11ScreenMagnifier::kindFor(desktops, gsettings, bus, screen)), kind);
}

void TestScreenMagnifier::theWindowNeverCoversTheAreaItShows_data()
{
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<double>("factor");
    const QRect screen(QPoint(), theScreen);
    // The corners and edges are where the shown area cannot be centred on the pointer: it has to
    // be pushed back onto the screen and still contain the pointer. On a 1280x1024 screen the last
    // two points are (680, 1023) and (480, 300).
    const QList<QPoint> points = {screen.center(), screen.topLeft(), screen.bottomRight(), {screen.width() - 1, 0},
                                  {screen.width() / 2 + 40, screen.height() - 1}, {screen.width() * 3 / 8, 300}};
    for (const QPoint& point : points) {
        // At 1.05 the area is almost as large as the window, the tightest case for keeping the two
        // apart; at 16 it is so small that rounding to whole pixels changes the factor most.
        for (double factor : {1.05, 2.0, 16.0}) {
            QTest::addRow("(%d, %d) at %.2f", point.x(), point.y(), factor) << point << factor;
        }
    }
}

void TestScreenMagnifier::theWindowNeverCoversTheAreaItShows()
{
    QFETCH(QPoint, pointer);
    QFETCH(double, factor);
    const QRect screen(QPoint(), theScreen);
    const ZoomWindow::Layout layout = ZoomWindow::layoutFor(pointer, screen, factor);
    QVERIFY(screen.contains(layout.window));
    QVERIFY(screen.contains(layout.source));
    QVERIFY2(!layout.window.intersects(layout.source), "the window would show itself");
    QVERIFY(layout.source.contains(pointer));
    // The tolerance is relative because the area has whole pixels. For a 320 pixel window at 16
    // the area is 20 wide; 21 gives 15.24, within the 0.8 allowed, while 19 gives 16.84 and fails.
    QVERIFY(std::fabs(double(layout.window.width()) / layout.source.width() - factor) < 0.05 * factor);
}

void TestScreenMagnifier::theZoomWindowShowsTheScaledAreaAroundThePointer()
{
    // Stands before the magnifier so that it is in force when the magnifier's kind is settled, and
    // is restored after the magnifier has gone, as locals are destroyed in reverse order.
    const ScopedEnvironment desktop("XDG_CURRENT_DESKTOP", "XFCE");
    PatternWindow pattern;
    QVERIFY(pattern.open(qgetenv("DISPLAY"), theScreen));
    const Observer observer(theDisplay, pattern.window());
    XUserInput user;
    QVERIFY(user.open(qgetenv("DISPLAY")));
    user.move({400, 500});

    X11ScreenMagnifier magnifier;
    QCOMPARE(magnifier.kind(), X11ScreenMagnifier::OwnWindow);
    QVERIFY(!observer.zoomWindow());
    magnifier.panBy(50, 0);
    QCoreApplication::processEvents();
    QCOMPARE(observer.pointer(), QPoint(400, 500)); // nothing to pan unzoomed

    magnifier.zoomBy(2.0, {400, 500});
    QCOMPARE(magnifier.factor(), 2.0);
    QTRY_VERIFY_WITH_TIMEOUT(observer.zoomWindow(), kWaitMs);
    Window zoomId = 0;
    QRect window = *observer.zoomWindow(&zoomId);
    // A quarter of the screen in each direction: 320x256 on 1280x1024.
    QCOMPARE(window.size(), theScreen / 4);
    QRect source = shownArea({400, 500}, window.size(), 2.0);
    QVERIFY(!window.intersects(source));
    // The window can be mapped before its first picture is drawn, so the content is polled
    // separately from the window's existence. A miss of 1 allows for less than a pixel of
    // rounding.
    QTRY_VERIFY_WITH_TIMEOUT(largestMiss(observer.screen(), window, source) <= 1, kWaitMs);
    QVERIFY(!saveScreenshot(QPixmap::fromImage(observer.screen()), QStringLiteral("zoomwindow")).isEmpty());

    // It takes no input: a click on it reaches the pattern beneath.
    int ordering = 0, count = 0;
    // A window with an empty input shape gives no rectangles, and the loop then has nothing to
    // refuse. Rectangles are allowed as long as they lie outside the window's own area, where they
    // cannot catch a click.
    XRectangle* input = XShapeGetRectangles(theDisplay, zoomId, ShapeInput, &count, &ordering);
    for (int i = 0; i < count; ++i)
        QVERIFY(!QRect(input[i].x, input[i].y, input[i].width, input[i].height).intersects(QRect(QPoint(), window.size())));
    if (input)
        XFree(input);
    // Clicks queued earlier would otherwise satisfy the wait below in place of the one made here.
    pattern.drain();
    user.move(window.center());
    user.click(1);
    XEvent event;
    QVERIFY2(pattern.next(ButtonPress, &event, kWaitMs), "the click did not reach the window beneath");
    QCOMPARE(QPoint(event.xbutton.x_root, event.xbutton.y_root), window.center());

    // It follows the pointer, and the pointer pans it.
    user.move({900, 300});
    source = shownArea({900, 300}, window.size(), 2.0);
    // A window that is missing for a moment counts as not yet moved, because value_or() then
    // returns the old place. The wait ends with a window present, so the dereference after it has
    // a value.
    QTRY_VERIFY_WITH_TIMEOUT(observer.zoomWindow().value_or(window) != window, kWaitMs);
    window = *observer.zoomWindow();
    QVERIFY(!window.intersects(source));
    // The place is read again at each attempt, inside the condition: the window may still be on
    // its way, and pixels compared against an old rectangle would miss.
    QTRY_VERIFY_WITH_TIMEOUT(largestMiss(observer.screen(), window = *observer.zoomWindow(), source) <= 1, kWaitMs);
    magnifier.panBy(-60, 25);
    QTRY_COMPARE_WITH_TIMEOUT(observer.pointer(), QPoint(840, 325), kWaitMs);

    // Zoomed out to 1 it goes.
    magnifier.zoomBy(0.1, {840, 325});
    // 2.0 * 0.1 would be 0.2, but the factor stops at 1, and at 1 there is no window.
    QCOMPARE(magnifier.factor(), 1.0);
    QTRY_VERIFY_WITH_TIMEOUT(!observer.zoomWindow(), kWaitMs);
}

void TestScreenMagnifier::theGnomeMagnifierGetsTheSettingsAsked()
{
    QTemporaryDir folder;
    const GsettingsStandIn gsettings(folder.path(), "false", "1.0");
    QVERIFY(gsettings.written());
    // The folder goes first so that its gsettings is found before a real one. The rest of the path
    // has to stay, as the script looks up sleep there when it is told to hang.
    const ScopedEnvironment path("PATH", folder.path().toUtf8() + ':' + qgetenv("PATH"));
    const ScopedEnvironment desktop("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
    X11ScreenMagnifier magnifier;
    QCOMPARE(magnifier.kind(), X11ScreenMagnifier::Gnome);

    magnifier.zoomBy(2.0, {100, 100});
    // The factor comes before the switch, so the magnifier does not come on at the old factor and
    // then jump.
    const QStringList on = {QStringLiteral("set org.gnome.desktop.a11y.magnifier mag-factor 2.00"),
                            QStringLiteral("set org.gnome.desktop.a11y.applications screen-magnifier-enabled true")};
    QTRY_COMPARE_WITH_TIMEOUT(gsettings.sets(), on, kWaitMs);
    QCOMPARE(gsettings.calls().mid(0, 2),
             (QStringList{QStringLiteral("get org.gnome.desktop.a11y.applications screen-magnifier-enabled"),
                          QStringLiteral("get org.gnome.desktop.a11y.magnifier mag-factor")}));

    // The steps of a gesture: the last factor is written, and the magnifier stays on.
    for (int i = 0; i < 10; ++i)
        magnifier.zoomBy(1.1, {100, 100});
    // 2 * 1.1^10 is 5.187, written as 5.19. How many of the ten steps get written is left open,
    // since quick steps may be merged; just the last value is compared.
    const QString last = QStringLiteral("set org.gnome.desktop.a11y.magnifier mag-factor %1")
                             .arg(QString::number(2.0 * std::pow(1.1, 10), 'f', 2));
    QTRY_COMPARE_WITH_TIMEOUT(gsettings.sets().value(gsettings.sets().size() - 1), last, kWaitMs);
    QCOMPARE(gsettings.sets().filter(QStringLiteral("screen-magnifier-enabled")).size(), 1);

    // The magnifier follows the pointer: a pan moves it.
    XUserInput user;
    QVERIFY(user.open(qgetenv("DISPLAY")));
    user.move({500, 500});
    magnifier.panBy(30, -20);
    QTRY_COMPARE_WITH_TIMEOUT(Observer(theDisplay, 0).pointer(), QPoint(530, 480), kWaitMs);

    magnifier.zoomBy(0.01, {100, 100});
    QTRY_COMPARE_WITH_TIMEOUT(gsettings.sets().value(gsettings.sets().size() - 1),
                              QStringLiteral("set org.gnome.desktop.a11y.applications screen-magnifier-enabled false"),
                              kWaitMs);
}

void TestScreenMagnifier::aZoomGoesOnFromTheUsersMagnifier_data()
{
    QTest::addColumn<QByteArray>("enabled");
    QTest::addColumn<QByteArray>("factor");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<double>("zoomed");
    QTest::addColumn<QStringList>("sets");
    const QString factor = QStringLiteral("set org.gnome.desktop.a11y.magnifier mag-factor %1");
    const QString on = QStringLiteral("set org.gnome.desktop.a11y.applications screen-magnifier-enabled true");
    QTest::newRow("on at 3x, zoomed out by half") << QByteArray("true") << QByteArray("3.0") << 0.5 << 1.5
                                                  << QStringList{factor.arg("1.50")};
    QTest::newRow("off at 3x: from 1x") << QByteArray("false") << QByteArray("3.0") << 2.0 << 2.0
                                        << QStringList{factor.arg("2.00"), on};
    QTest::newRow("a factor that is no number") << QByteArray("true") << QByteArray("'many'") << 2.0 << 2.0
                                                << QStringList{factor.arg("2.00")};
    QTest::newRow("a factor below 1") << QByteArray("true") << QByteArray("0.25") << 2.0 << 2.0
                                      << QStringList{factor.arg("2.00")};
}

void TestScreenMagnifier::aZoomGoesOnFromTheUsersMagnifier()
{
    QFETCH(QByteArray, enabled);
    QFETCH(QByteArray, factor);
    QFETCH(double, ratio);
    QFETCH(double, zoomed);
    QFETCH(QStringList, sets);
    QTemporaryDir folder;
    const GsettingsStandIn gsettings(folder.path(), enabled, factor);
    QVERIFY(gsettings.written());
    const ScopedEnvironment path("PATH", folder.path().toUtf8() + ':' + qgetenv("PATH"));
    const ScopedEnvironment desktop("XDG_CURRENT_DESKTOP", "GNOME");
    X11ScreenMagnifier magnifier;
    // The factor the magnifier must have taken over before the zoom: 1.5 / 0.5 = 3 in the first
    // row, 2 / 2 = 1 in the others. Above 1 the factor itself shows that the reading has arrived;
    // at 1 it looks the same before and after, so the logged calls are counted instead.
    const double was = zoomed / ratio;
    if (was > 1.0)
        QTRY_COMPARE_WITH_TIMEOUT(magnifier.factor(), was, kWaitMs);
    else // the factor stays 1 whenever the reading is taken
        QTRY_COMPARE_WITH_TIMEOUT(gsettings.calls().size(), 2, kWaitMs);
    magnifier.zoomBy(ratio, {100, 100});
    QCOMPARE(magnifier.factor(), zoomed);
    // The whole list is compared, so the rows with the magnifier already on also prove that it is
    // not switched on a second time.
    QTRY_COMPARE_WITH_TIMEOUT(gsettings.sets(), sets, kWaitMs);
}

void TestScreenMagnifier::aGsettingsThatHangsIsKilled()
{
    QTemporaryDir folder;
    // The first call (the first reading) never ends.
    const GsettingsStandIn gsettings(folder.path(), "false", "1.0", true);
    QVERIFY(gsettings.written());
    const ScopedEnvironment path("PATH", folder.path().toUtf8() + ':' + qgetenv("PATH"));
    const ScopedEnvironment desktop("XDG_CURRENT_DESKTOP", "GNOME");
    X11ScreenMagnifier magnifier;
    // Waits for the marker, so that the zooms below really fall into the time in which the first
    // reading is stuck.
    QTRY_VERIFY_WITH_TIMEOUT(gsettings.hung(), kWaitMs);
    // Asked while the hung one runs: written once it is killed.
    magnifier.zoomBy(3.0, {100, 100});
    // 1 * 3 * 0.5 = 1.5. Both requests come while the reading hangs, so just their result is
    // written. The magnifier must give up on the hung call within kWaitMs for the check below to
    // pass.
    magnifier.zoomBy(0.5, {100, 100});
    const QStringList after = {QStringLiteral("set org.gnome.desktop.a11y.magnifier mag-factor 1.50"),
                               QStringLiteral("set org.gnome.desktop.a11y.applications screen-magnifier-enabled true")};
    QTRY_COMPARE_WITH_TIMEOUT(gsettings.sets(), after, kWaitMs);
}

void TestScreenMagnifier::kwinZoomsByItsShortcuts()
{
    DbusSession bus;
    QVERIFY2(bus.start(), qPrintable(bus.error()));
    // Two named connections, one for each side, so that the shortcuts really cross the bus. The
    // object is registered before the service name, so whoever finds the name also finds the
    // object.
    QDBusConnection service = QDBusConnection::connectToBus(QString::fromUtf8(bus.address()), QStringLiteral("kglobalaccel"));
    QDBusConnection client = QDBusConnection::connectToBus(QString::fromUtf8(bus.address()), QStringLiteral("zoom"));
    QVERIFY(service.isConnected() && client.isConnected());
    KGlobalAccelStandIn standIn;
    QVERIFY(service.registerObject(QStringLiteral("/component/kwin"), &standIn, QDBusConnection::ExportAllSlots));
    QVERIFY(service.registerService(QStringLiteral("org.kde.kglobalaccel")));

    KWinZoom zoom(client);
    zoom.setFactor(1.44); // two of KWin's steps
    zoom.setFactor(1.3);
    zoom.setFactor(1.0);
    zoom.setFactor(1.0);
    // 1.44 is 1.2 * 1.2, hence two steps in. 1.3 lies nearer to 1.2 than to 1.44, hence one step
    // out. Going to 1 uses the shortcut for the actual size instead of a step, and asking for 1
    // again sends nothing.
    const QStringList expected = {QStringLiteral("view_zoom_in"), QStringLiteral("view_zoom_in"),
                                  QStringLiteral("view_zoom_out"), QStringLiteral("view_actual_size")};
    QTRY_COMPARE_WITH_TIMEOUT(standIn.invoked, expected, kWaitMs);
    QTest::qWait(200); // nothing more arrives: this is the absence of a call, not a wait for one
    QCOMPARE(standIn.invoked, expected);
    // connectToBus() returns an existing connection when its name is already in use, so both names
    // are given up before the bus they belong to stops.
    QDBusConnection::disconnectFromBus(QStringLiteral("zoom"));
    QDBusConnection::disconnectFromBus(QStringLiteral("kglobalaccel"));
    bus.stop();
}

int main(int argc, char** argv)
{
    // The fixed pointer places in the tests count on this size, and it stays within the 4096
    // pixels that the pattern can tell apart.
    return runOnXvfb<TestScreenMagnifier>(argc, argv, QSize(1280, 1024));
}

#include "tst_screenmagnifier.moc"
