// The annotation tool's windows on an X desktop with a window manager (openbox, no compositor),
// as other clients see them: the press ring, the canvas and the kit's busy overlay let a tap and
// a held press through to the window beneath; the palettes are on every desktop, above the
// others, and take no focus when used; without a compositor the canvas shows only what is drawn.

#include "annotate/qtpaintwidget.h"
#include "annotate/qtpaintwindow.h"
#include "annotate/windowhelpers.h"

#include "platform/x11/x11windowproperties.h"
#include "appkit/kit/overlaywindow.h"

#include "openboxserver.h"
#include "screenshot.h"
#include "xvfbserver.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include "xeventwindow.h"
#include "xuserinput.h"

#include <X11/Xatom.h>
#include <X11/extensions/shape.h>

#include <functional>
#include <memory>

using namespace vornannotate;

namespace {
const int kWaitMs = 10000;
const QRect kArea(200, 200, 300, 200);

// Counts the presses Qt hands to the window itself.
class PressCounter : public QWidget
{
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        ++presses;
        QWidget::mousePressEvent(event);
    }
};

using Setup = std::function<void(QWidget*)>;

QList<unsigned long> cardinals(Display* display, Window window, const char* name, Atom type)
{
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    QList<unsigned long> values;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 64, False, type, &actual, &format,
                           &count, &after, &data) == Success && data && format == 32) {
        const auto* longs = reinterpret_cast<const unsigned long*>(data);
        // Xlib hands 32-bit items as longs, sign-extended.
        for (unsigned long i = 0; i < count; ++i)
            values.append(longs[i] & 0xFFFFFFFFul);
    }
    if (data)
        XFree(data);
    return values;
}

// The rectangles of the window's shape of the kind; null when the window is not shaped there.
std::optional<QList<QRect>> shapeOf(Display* display, Window window, int kind)
{
    int count = 0;
    int ordering = 0;
    XRectangle* rectangles = XShapeGetRectangles(display, window, kind, &count, &ordering);
    QList<QRect> list;
    for (int i = 0; i < count; ++i)
        list.append(QRect(rectangles[i].x, rectangles[i].y, rectangles[i].width, rectangles[i].height));
    if (rectangles)
        XFree(rectangles);
    Bool boundingShaped = False, clipShaped = False;
    int bx = 0, by = 0, cx = 0, cy = 0;
    unsigned bw = 0, bh = 0, cw = 0, ch = 0;
    XShapeQueryExtents(display, window, &boundingShaped, &bx, &by, &bw, &bh, &clipShaped, &cx, &cy, &cw, &ch);
    if (kind == ShapeBounding && !boundingShaped)
        return std::nullopt;
    return list;
}

bool anyContains(const QList<QRect>& rects, const QPoint& point)
{
    for (const QRect& rect : rects) {
        if (rect.contains(point))
            return true;
    }
    return false;
}
}

Q_DECLARE_METATYPE(Setup)

class TestAnnotateDesktop : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void pressesReachTheWindowBeneath_data();
    void pressesReachTheWindowBeneath();
    void palettesAreOnEveryDesktopAboveAndTakeNoFocus();
    void canvasShowsOnlyWhatIsDrawn();
    void canvasStaysTranslucentWithACompositor();
    void makingACanvasRunsNoQueuedWork();

private:
    Display* theDisplay = nullptr;
    X11WindowProperties theProperties;
};

void TestAnnotateDesktop::initTestCase()
{
    theDisplay = XOpenDisplay(qgetenv("DISPLAY").constData());
    QVERIFY(theDisplay);
    WindowProperties::setInstance(&theProperties);
    QVERIFY(!theProperties.compositing());
}

void TestAnnotateDesktop::cleanupTestCase()
{
    WindowProperties::setInstance(nullptr);
    XCloseDisplay(theDisplay);
}

void TestAnnotateDesktop::pressesReachTheWindowBeneath_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<int>("holdMs");
    QTest::addColumn<bool>("through");
    const Setup ring = [](QWidget* w) { platformSpecificPressVisualizationWindowSetup(w); };
    const Setup canvas = [](QWidget* w) { platformSpecificPaintWindowSetup(w); };
    const Setup overlay = [](QWidget* w) { vornkit::makeOverlayWindow(w); };
    // The control: a window of the same kind without the behaviour takes the press itself.
    const Setup plain = [](QWidget* w) {
        w->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    };
    QTest::newRow("press ring, tap") << ring << 0 << true;
    QTest::newRow("canvas, tap") << canvas << 0 << true;
    QTest::newRow("canvas, held 800 ms") << canvas << 800 << true;
    QTest::newRow("busy overlay, tap") << overlay << 0 << true;
    QTest::newRow("plain window, tap") << plain << 0 << false;
}

void TestAnnotateDesktop::pressesReachTheWindowBeneath()
{
    QFETCH(Setup, setup);
    QFETCH(int, holdMs);
    QFETCH(bool, through);
    XEventWindow beneath;
    QVERIFY(beneath.open(qgetenv("DISPLAY"), kArea, ButtonPressMask | ButtonReleaseMask));
    PressCounter over;
    setup(&over);
    over.setGeometry(kArea);
    over.show();
    QVERIFY(QTest::qWaitForWindowExposed(&over, kWaitMs));
    // Beneath every managed window: the press meets ours first.
    XLowerWindow(beneath.display(), beneath.window());
    XSync(beneath.display(), False);
    XUserInput user;
    QVERIFY(user.open(qgetenv("DISPLAY")));
    user.move(kArea.center());
    user.button(1, true);
    if (holdMs > 0)
        QTest::qWait(holdMs); // the hold itself, not a wait for something
    user.button(1, false);
    if (!through) {
        QTRY_COMPARE_WITH_TIMEOUT(over.presses, 1, kWaitMs);
        QVERIFY(beneath.drain(ButtonPress).isEmpty());
        return;
    }
    XEvent event;
    QVERIFY2(beneath.next(ButtonPress, &event, kWaitMs), "the press did not reach the window beneath");
    QVERIFY(beneath.next(ButtonRelease, &event, kWaitMs));
    QCoreApplication::processEvents();
    QCOMPARE(over.presses, 0);
}

void TestAnnotateDesktop::palettesAreOnEveryDesktopAboveAndTakeNoFocus()
{
    // The window the user works in.
    QWidget editor;
    editor.setGeometry(50, 50, 400, 300);
    editor.show();
    editor.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&editor, kWaitMs));

    QWidget palette;
    platformSpecificPaletteWindowSetup(&palette);
    auto* button = new QPushButton("Red", &palette);
    button->setGeometry(0, 0, 120, 60);
    int clicks = 0;
    connect(button, &QPushButton::clicked, [&] { ++clicks; });
    palette.setGeometry(600, 100, 120, 60);
    palette.show();
    QVERIFY(QTest::qWaitForWindowExposed(&palette, kWaitMs));

    const Window id = Window(palette.winId());
    const Atom above = XInternAtom(theDisplay, "_NET_WM_STATE_ABOVE", False);
    QTRY_VERIFY_WITH_TIMEOUT(cardinals(theDisplay, id, "_NET_WM_STATE", XA_ATOM).contains(above), kWaitMs);
    QCOMPARE(cardinals(theDisplay, id, "_NET_WM_DESKTOP", XA_CARDINAL), QList<unsigned long>{0xFFFFFFFFul});

    // Used, it does its work and the editor keeps the focus.
    XUserInput user;
    QVERIFY(user.open(qgetenv("DISPLAY")));
    user.move(QPoint(660, 130));
    user.click(1);
    QTRY_COMPARE_WITH_TIMEOUT(clicks, 1, kWaitMs);
    const Window editorId = Window(editor.winId());
    QCOMPARE(cardinals(theDisplay, DefaultRootWindow(theDisplay), "_NET_ACTIVE_WINDOW", XA_WINDOW),
             QList<unsigned long>{editorId});
    QVERIFY(QGuiApplication::focusWindow() != palette.windowHandle());
    QVERIFY(!saveScreenshot(palette, "annotate-desktop-palette").isEmpty());
}

void TestAnnotateDesktop::canvasShowsOnlyWhatIsDrawn()
{
    // Something of the desktop for the picture of the screen: it has to stay in view.
    QWidget desktop;
    desktop.setStyleSheet("background: #4a7a9a;");
    desktop.setGeometry(0, 0, 640, 400);
    desktop.show();
    QVERIFY(QTest::qWaitForWindowExposed(&desktop, kWaitMs));
    QtPaintWindow window(QRect(0, 0, 640, 400));
    QVERIFY(QTest::qWaitForWindowExposed(&window, kWaitMs));
    const Window id = Window(window.winId());
    // Nothing drawn: nothing of the window shows, nothing takes a press.
    std::optional<QList<QRect>> bounding = shapeOf(theDisplay, id, ShapeBounding);
    QVERIFY(bounding);
    QVERIFY(bounding->isEmpty());

    QtPaintWidget* paint = window.paintWidget();
    paint->setLineWidth(8);
    paint->addTouch(1, 0, QPointF(0.1, 0.2), -1, false); // (64, 80)
    paint->updateTouch(1, 0, QPointF(0.8, 0.7), -1);     // to (512, 280)
    paint->removeTouch(1, 0);
    QCoreApplication::sendPostedEvents();
    bounding = shapeOf(theDisplay, id, ShapeBounding);
    QVERIFY(bounding && !bounding->isEmpty());
    const QRect stroke = QRect(QPoint(64, 80), QPoint(512, 280)).adjusted(-8, -8, 8, 8);
    for (const QRect& rect : *bounding)
        QVERIFY2(stroke.contains(rect), "the shape shows more than the stroke");
    for (const QPoint& onLine : {QPoint(64, 80), QPoint(288, 180), QPoint(511, 279)})
        QVERIFY2(anyContains(*bounding, onLine), "the shape leaves out part of the stroke");
    QVERIFY(!anyContains(*bounding, QPoint(500, 100)));
    // No input area inside the window: the presses go beneath.
    const std::optional<QList<QRect>> input = shapeOf(theDisplay, id, ShapeInput);
    QVERIFY(input);
    for (const QRect& rect : *input)
        QVERIFY(!rect.intersects(QRect(0, 0, 640, 400)));
    // What the X server shows: the stroke over the desktop, no black.
    const auto shown = [&](const QPoint& at) {
        return window.screen()->grabWindow(0, 0, 0, 640, 400).toImage().pixelColor(at);
    };
    QTRY_COMPARE_WITH_TIMEOUT(shown(QPoint(500, 100)), QColor("#4a7a9a"), kWaitMs);
    // The stroke in its own colour, not the black of an unpainted window.
    QTRY_VERIFY_WITH_TIMEOUT(shown(QPoint(288, 180)).blue() > 128 && shown(QPoint(288, 180)).red() < 128, kWaitMs);
    QVERIFY(!saveScreenshot(window.screen()->grabWindow(0, 0, 0, 640, 400), "annotate-desktop-canvas-screen").isEmpty());

    paint->clear();
    QVERIFY(shapeOf(theDisplay, id, ShapeBounding)->isEmpty());
}

void TestAnnotateDesktop::canvasStaysTranslucentWithACompositor()
{
    XEventWindow compositor;
    QVERIFY(compositor.open(qgetenv("DISPLAY"), QRect(0, 0, 1, 1), NoEventMask));
    const Atom selection = XInternAtom(compositor.display(), "_NET_WM_CM_S0", False);
    XSetSelectionOwner(compositor.display(), selection, compositor.window(), CurrentTime);
    XSync(compositor.display(), False);
    QVERIFY(theProperties.compositing());

    QtPaintWindow window(QRect(0, 0, 640, 400));
    QVERIFY(QTest::qWaitForWindowExposed(&window, kWaitMs));
    window.paintWidget()->addTouch(1, 0, QPointF(0.5, 0.5), -1, false);
    QCoreApplication::sendPostedEvents();
    QVERIFY(!shapeOf(theDisplay, Window(window.winId()), ShapeBounding));
    compositor.close();
}

// The tool rebuilds its canvases on each configuration change it queued: a canvas whose making
// ran them would be made again under the one being made, and stay on the screen with it.
void TestAnnotateDesktop::makingACanvasRunsNoQueuedWork()
{
    int ran = 0;
    int ranWhileMaking = -1;
    std::unique_ptr<QtPaintWindow> window;
    QObject queue; // a call still queued when the test ends goes with it
    // Made as the tool makes it, from its running loop (before it, Qt runs the queue when a
    // splash-screen window shows).
    QTimer::singleShot(0, &queue, [&] {
        QMetaObject::invokeMethod(&queue, [&ran] { ++ran; }, Qt::QueuedConnection);
        window = std::make_unique<QtPaintWindow>(QRect(0, 0, 640, 400));
        ranWhileMaking = ran;
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
    QCOMPARE(ranWhileMaking, 0);
    QTRY_COMPARE_WITH_TIMEOUT(ran, 1, kWaitMs);
    QVERIFY(QTest::qWaitForWindowExposed(window.get(), kWaitMs));
    // Set up on the X server all the same: on every desktop, shaped to nothing drawn.
    const Window id = Window(window->winId());
    QCOMPARE(cardinals(theDisplay, id, "_NET_WM_DESKTOP", XA_CARDINAL), QList<unsigned long>{0xFFFFFFFFul});
    const std::optional<QList<QRect>> bounding = shapeOf(theDisplay, id, ShapeBounding);
    QVERIFY(bounding && bounding->isEmpty());
}

int main(int argc, char** argv)
{
    XvfbServer server(QSize(1280, 1024));
    if (!server.start()) {
        qWarning("Xvfb: %s", qPrintable(server.error()));
        return 1;
    }
    OpenboxServer openbox(server.displayName());
    if (!openbox.start()) {
        qWarning("openbox: %s", qPrintable(openbox.error()));
        return 1;
    }
    qputenv("DISPLAY", server.displayName());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    TestAnnotateDesktop test;
    const int result = QTest::qExec(&test, argc, argv);
    openbox.stop();
    return result;
}

#include "tst_annotatedesktop.moc"
