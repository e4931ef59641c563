// The test tool's paint widget, brushes, gesture display and log window in-process: strokes as
// they land on the canvas (widths, colours, erasing), labels, the mouse and Qt's own touches,
// the log lines of each contact event and gesture record, and the gesture line's timing.

#include "screenshot.h"
#include "vorntesttest.h"

#include "vorn-test/logwindow.h"
#include "vorn-test/paintbrush.h"
#include "vorn-test/qtpaintwidget.h"
#include "vorn-test/testutilities.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QThread>
#include <QTouchDevice>
#include <QtTest>

#include <memory>

using namespace vorntest;
using namespace vorntesttest;

namespace {
// The pixel checks below hang on these two: at() divides by them and init() gives the widget this
// size. With 400 by 300, the pixel (100, 100) is logged as ( 0.25 0.333333 ), a text the tests
// spell out, so a change here breaks the expected log lines as well.
const int kWidth = 400;
const int kHeight = 300;
// The expected log lines spell this number out as "VORN device 3", so the two have to change
// together.
const int kDevice = 3;

// The ids of the touch points that pressed.
class TouchIds : public QObject
{
public:
    QList<int> seen;
    // Returning false lets the widget still handle the touch, which the test needs because it
    // checks the drawing too. Qt sends TouchBegin for the first press of a sequence; a finger
    // added later comes in a TouchUpdate and is not recorded here.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::TouchBegin) {
            for (const QTouchEvent::TouchPoint& point : static_cast<QTouchEvent*>(event)->touchPoints())
                seen << point.id();
        }
        return false;
    }
};

// A normalised point that lands on the given pixel of the test's widget.
TouchPosition at(double x, double y)
{
    // The empty variant means the contact has no screen point, so its place follows from the
    // normalised point and the widget's size alone.
    return TouchPosition{QPointF(x / kWidth, y / kHeight), QVariant()};
}
} // namespace

// Each test gets a new widget from init(), but the log window lives on in the process once it has
// been opened. Lines and the "Log movement" box would therefore carry over from test to test if
// init() did not reset them.
class TestVorntestPaint : public QObject
{
    Q_OBJECT
private slots:
    // Has to stay the first test: Qt Test runs the slots in the order of their declaration, and
    // once another test has opened the log window the state without one cannot be had again.
    void linesBeforeTheFirstShowAreDropped();
    void init();
    void cleanup();

    void utilities_data();
    void utilities();
    void strokeWidths_data();
    void strokeWidths();
    void hugePressureStaysWithinTheWidths();
    void pressAndReleaseLeaveADot();
    void eraserLeavesATransparentTrack();
    void touchColoursWrap();
    void moveLines_data();
    void moveLines();
    void contactEventsOutOfOrder();
    void unscaledDrawingFollowsTheScreenPoint();
    void drawingPointIsTakenWhenHandled();
    void clearKeepsTheLabels();
    void mouseButtons();
    void qtTouches_data();
    void qtTouches();

    void gestureDescriptions_data();
    void gestureDescriptions();
    void tapStaysItsMoment();
    void dragClearsAtItsEnd();
    void gestureWithoutABeginningClearsAtOnce();
    void gestureLogLines();

    void logWindowControls();
    void linesFromOtherThreadsKeepTheirOrder();
    void screenshot();

private:
    // The widget's contact and gesture calls post events to it; this handles those waiting, in
    // their order, before it returns. Type 0 stands for all event types. Running timers are not
    // served here, so the tests of the gesture text's timing wait in an event loop besides.
    void deliver() { QCoreApplication::sendPostedEvents(theWidget.get(), 0); }
    // Needs an open log window, as the pointer is used unchecked; init() asks for the window
    // before it calls this.
    void setLogMovement(bool on) { logWindow()->findChild<QCheckBox*>("logMovementCheckBox")->setChecked(on); }

    std::unique_ptr<QtPaintWidget> theWidget;
};

// The log keeps nothing until its window has been shown once; then it records also while
// hidden.
void TestVorntestPaint::linesBeforeTheFirstShowAreDropped()
{
    displayInLogWindow("before", false, Qt::black);
    QVERIFY(!logWindow());
    showLogWindow(nullptr);
    LogWindow* window = logWindow();
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QString("VORN Touch Log"));
    QCOMPARE(window->size(), QSize(640, 480));
    QVERIFY(window->view()->font().bold());
    QVERIFY(window->view()->isReadOnly());
    // Closing must only hide the window. The pointer is used again right after this, and the later
    // show is expected to give back the same object, which a window deleted on close would break.
    window->close();
    QVERIFY(!window->isVisible());
    displayInLogWindow("while hidden", false, Qt::black);
    // A second show raises the same window.
    showLogWindow(nullptr);
    QCOMPARE(logWindow(), window);
    // "before" is missing because no window existed to keep it, while the line written between
    // closing and the second show is there.
    QCOMPARE(logTexts(), QStringList{"while hidden"});
}

void TestVorntestPaint::init()
{
    theWidget.reset(new QtPaintWidget);
    theWidget->resize(kWidth, kHeight);
    theWidget->show();
    // A failed check in init() makes Qt Test skip the test function, so no test draws on a widget
    // that has not appeared. The wait also lets the window get its place on the screen, which
    // mapToGlobal() depends on.
    QVERIFY(QTest::qWaitForWindowExposed(theWidget.get()));
    // The first test opens the log window.
    if (logWindow()) {
        logWindow()->clearLog();
        // A test that stops at a failed check may leave the box off, and the MOVE lines of the
        // next test would then be missing.
        setLogMovement(true);
    }
}

void TestVorntestPaint::cleanup()
{
    theWidget.reset();
}

void TestVorntestPaint::utilities_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("index");
    QTest::newRow("none") << 0 << 0;
    QTest::newRow("left") << int(Qt::LeftButton) << 0;
    QTest::newRow("right") << int(Qt::RightButton) << 1;
    QTest::newRow("middle") << int(Qt::MiddleButton) << 2;
    // 0x6 is the right button (2) and the middle one (4) together; the highest set bit decides, so
    // the index is 2. No button at all gives 0, the same as the left button.
    QTest::newRow("right and middle") << 0x6 << 2;
    // As an int this value is negative, so the bit search must not take the sign for "no button"
    // or shift it in as further bits.
    QTest::newRow("top bit") << int(0x80000000u) << 31;
}

void TestVorntestPaint::utilities()
{
    QFETCH(int, buttons);
    QFETCH(int, index);
    QCOMPARE(buttonIndex(buttons), index);
    // Colour lists wrap, and an empty one gives no colour instead of dividing by zero.
    QCOMPARE(retrieveColor(QtPaintWidget::kTouchColours, 14), QtPaintWidget::kTouchColours.first());
    // Index 6 comes round to entry 1, as 6 mod 5 does. The checks of both lists depend on their
    // lengths: adding a colour changes which index wraps to which entry.
    QCOMPARE(retrieveColor(QtPaintWidget::kMouseColours, 6), QtPaintWidget::kMouseColours.at(1));
    QVERIFY(!retrieveColor({}, 3).isValid());
    QCOMPARE(clamp(12, 1, 8), 8);
    QCOMPARE(clamp(-4, 1, 8), 1);
    // The upper limit 8 leaves 5 as it is, then the lower limit raises it to 9. The other order
    // would raise 5 to 9 first and cut it to 8.
    QCOMPARE(clamp(5, 9, 8), 9); // max first, then min
}

// A horizontal stroke from (20, 50.5) to (380, 50.5): its column at x 200 holds the line width.
void TestVorntestPaint::strokeWidths_data()
{
    QTest::addColumn<double>("pressure");
    QTest::addColumn<double>("width");
    QTest::addColumn<QString>("pressureLabel");
    // A negative pressure stands for none reported: the line keeps the width 4 and there is no
    // pressure label. That differs from a reported pressure of 0, which draws at width 1 and is
    // labelled.
    QTest::newRow("no pressure") << -1.0 << 4.0 << QString();
    QTest::newRow("half") << 0.5 << 4.0 << QString("Pressure: 50%");
    QTest::newRow("none at all") << 0.0 << 1.0 << QString("Pressure: 0%");
    QTest::newRow("full") << 1.0 << 8.0 << QString("Pressure: 100%");
    // The widths of the rows with pressure fit 8 times the pressure, held between 1 and 8; here 8
    // * 0.125 gives exactly the lower limit. The label rounds 12.5 up to 13.
    QTest::newRow("rounded half up") << 0.125 << 1.0 << QString("Pressure: 13%");
}

void TestVorntestPaint::strokeWidths()
{
    QFETCH(double, pressure);
    QFETCH(double, width);
    QFETCH(QString, pressureLabel);
    // The .5 puts the line on the middle of pixel row 50. Even the thinnest line, from 50 to 51,
    // then covers that row fully, and the colour check at (200, 50) sees the pure colour instead
    // of a blended edge.
    theWidget->addTouch(kDevice, 0, at(20, 50.5), "pen", LabelAbove, pressure, false);
    theWidget->updateTouch(kDevice, 0, at(380, 50.5), pressure);
    deliver();
    // Rows 30 to 70 leave room for the widest line, which reaches from 46.5 to 54.5. The tolerance
    // takes up the rounding of partly covered edge pixels and is far smaller than the gaps between
    // the widths 1, 4 and 8.
    QVERIFY(qAbs(columnCoverage(theWidget->canvas(), 200, 30, 70) - width) < 0.3);
    QCOMPARE(theWidget->canvas().pixelColor(200, 50), QtPaintWidget::kTouchColours.first());
    QStringList labels{"pen 1"};
    if (!pressureLabel.isEmpty())
        labels << pressureLabel;
    QCOMPARE(theWidget->shownLabels(), labels);
}

void TestVorntestPaint::hugePressureStaysWithinTheWidths()
{
    // The largest 32-bit unsigned number used as a pressure, far above the 1.0 of full pressure. A
    // negative one passed straight to the brush gives the thinnest line.
    QCOMPARE(PaintBrush::lineThicknessForPressure(4294967295.0), 8.0);
    QCOMPARE(PaintBrush::lineThicknessForPressure(-0.5), 1.0);
}

void TestVorntestPaint::pressAndReleaseLeaveADot()
{
    // The dot is centred in pixel (100, 100) and has radius 2, so it ends at 102.5 and 98.5. Pixel
    // 101 lies inside it diagonally too; pixels 104 and 96 are clear of its soft edge.
    theWidget->addTouch(kDevice, 0, at(100.5, 100.5), "touch", LabelAbove, -1, false);
    theWidget->removeTouch(kDevice, 0);
    deliver();
    const QImage& canvas = theWidget->canvas();
    // A dot of the start width (4) around the point, and nothing a little further out.
    QCOMPARE(canvas.pixelColor(100, 100), QtPaintWidget::kTouchColours.first());
    QVERIFY(canvas.pixelColor(101, 101).alpha() > 0);
    QCOMPARE(canvas.pixelColor(104, 100).alpha(), 0);
    QCOMPARE(canvas.pixelColor(100, 96).alpha(), 0);
    QVERIFY(theWidget->shownLabels().isEmpty());
}

void TestVorntestPaint::eraserLeavesATransparentTrack()
{
    theWidget->addTouch(kDevice, 0, at(20, 100), "touch", LabelAbove, -1, false);
    theWidget->updateTouch(kDevice, 0, at(380, 100), -1);
    theWidget->removeTouch(kDevice, 0);
    // An eraser across the stroke, wide enough to take all of it.
    theWidget->addTouch(kDevice, 1, at(200, 20), "inverted pen", LabelAbove, 1.0, true);
    theWidget->updateTouch(kDevice, 1, at(200, 180), 1.0);
    deliver();
    const QImage& canvas = theWidget->canvas();
    QCOMPARE(canvas.pixelColor(100, 100), QtPaintWidget::kTouchColours.first());
    // An alpha of 0 shows that the eraser takes colour out of the canvas. Painting white over the
    // stroke would look the same on the widget but would hide the grid, which the last checks rely
    // on.
    QCOMPARE(canvas.pixelColor(200, 100).alpha(), 0);
    // What shows through is the background.
    const QImage shown = theWidget->grab().toImage();
    QCOMPARE(shown.pixelColor(200, 100), QColor(Qt::white));
    QCOMPARE(shown.pixelColor(100, 100), QtPaintWidget::kTouchColours.first());
    theWidget->setShowGrid(true);
    const QImage grid = theWidget->grab().toImage();
    // With x 207 at 15 of a tile, that tile begins at 192 and x 200 is 8 into it. Another tile
    // size or line position needs other points here.
    QCOMPARE(grid.pixelColor(200, 100), QColor(Qt::white)); // between the grid's lines
    QVERIFY(grid.pixelColor(207, 100) != QColor(Qt::white)); // on its line at x 15 of a tile
}

void TestVorntestPaint::touchColoursWrap()
{
    theWidget->addTouch(kDevice, 14, at(50, 50), "touch", LabelAbove, -1, false);
    theWidget->addTouch(kDevice, 1, at(150, 50), "touch", LabelAbove, -1, false);
    deliver();
    QCOMPARE(theWidget->canvas().pixelColor(50, 50), QtPaintWidget::kTouchColours.at(0));
    QCOMPARE(theWidget->canvas().pixelColor(150, 50), QtPaintWidget::kTouchColours.at(1));
    // Contact 14 was pressed first but is listed last: the labels come in the order of the contact
    // numbers. The number shown is the contact's plus one.
    QCOMPARE(theWidget->shownLabels(), (QStringList{"touch 2", "touch 15"}));
}

void TestVorntestPaint::moveLines_data()
{
    QTest::addColumn<double>("jump");
    QTest::addColumn<double>("pressure");
    QTest::addColumn<QString>("moveLine");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("small step") << 0.05 << -1.0 << "VORN device 3 stylus 0 MOVE to coordinates ( 0.25 0.5 ), delta: ( 0.05 0 )"
                                << QColor(Qt::black);
    // The red colour marks a large jump; these rows fix its limit only as lying between deltas of
    // 0.05 and 0.1. The sum 0.2 + 0.1 is not exactly 0.3 in a double, but the log prints six
    // significant digits, which hides it.
    QTest::newRow("jump") << 0.1 << -1.0 << "VORN device 3 stylus 0 MOVE to coordinates ( 0.3 0.5 ), delta: ( 0.1 0 )"
                          << QColor(Qt::red);
    QTest::newRow("with pressure") << 0.05 << 0.5
                                   << "VORN device 3 stylus 0 MOVE to coordinates ( 0.25 0.5 ), delta: ( 0.05 0 ) pressure: 50%"
                                   << QColor(Qt::black);
}

void TestVorntestPaint::moveLines()
{
    QFETCH(double, jump);
    QFETCH(double, pressure);
    QFETCH(QString, moveLine);
    QFETCH(QColor, colour);
    theWidget->addTouch(kDevice, 0, TouchPosition{QPointF(0.2, 0.5), QVariant()}, "touch", LabelAbove, pressure, false);
    theWidget->updateTouch(kDevice, 0, TouchPosition{QPointF(0.2 + jump, 0.5), QVariant()}, pressure);
    theWidget->removeTouch(kDevice, 0);
    deliver();
    const QList<LogLine> lines = logLines();
    QCOMPARE(lines.size(), 3);
    const QString down = pressure < 0 ? "VORN device 3 stylus 0 DOWN at coordinates ( 0.2 0.5 )"
                                      : "VORN device 3 stylus 0 DOWN at coordinates ( 0.2 0.5 ) pressure: 50%";
    QCOMPARE(lines.at(0).text, down);
    QCOMPARE(lines.at(0).colour, QColor(Qt::black));
    QCOMPARE(lines.at(1).text, moveLine);
    QCOMPARE(lines.at(1).colour, colour);
    QCOMPARE(lines.at(2).text, QString("VORN device 3 stylus 0 UP"));
    // Without "Log movement" the MOVE line is neither shown nor kept for later.
    logWindow()->clearLog();
    setLogMovement(false);
    theWidget->addTouch(kDevice, 0, TouchPosition{QPointF(0.2, 0.5), QVariant()}, "touch", LabelAbove, pressure, false);
    theWidget->updateTouch(kDevice, 0, TouchPosition{QPointF(0.2 + jump, 0.5), QVariant()}, pressure);
    // The move has to be handled while the box is still off. Delivered after the box is on again,
    // it could be logged and the check for a dropped line would prove nothing.
    deliver();
    setLogMovement(true);
    theWidget->removeTouch(kDevice, 0);
    deliver();
    QCOMPARE(logTexts(), (QStringList{down, "VORN device 3 stylus 0 UP"}));
}

// A move of a contact never pressed draws nothing but logs its delta from (0, 0); a second
// press of an active contact draws nothing new but logs a second DOWN.
void TestVorntestPaint::contactEventsOutOfOrder()
{
    // Device -1 stands for a TUIO cursor, and its log line names no device number. The point (0.5,
    // 0.25) would land on pixel (200, 75), which is checked to be empty below.
    theWidget->updateTouch(-1, 4, TouchPosition{QPointF(0.5, 0.25), QVariant()}, -1);
    deliver();
    QCOMPARE(logTexts(), QStringList{"TUIO stylus 4 MOVE to coordinates ( 0.5 0.25 ), delta: ( 0.5 0.25 )"});
    QVERIFY(theWidget->shownLabels().isEmpty());
    QCOMPARE(theWidget->canvas().pixelColor(200, 75).alpha(), 0);

    theWidget->addTouch(kDevice, 0, at(100, 100), "touch", LabelAbove, -1, false);
    theWidget->addTouch(kDevice, 0, at(300, 200), "touch", LabelAbove, -1, false);
    deliver();
    QCOMPARE(theWidget->canvas().pixelColor(300, 200).alpha(), 0);
    // The argument skips the TUIO line from the first half of the test.
    QCOMPARE(logTexts(1), (QStringList{"VORN device 3 stylus 0 DOWN at coordinates ( 0.25 0.333333 )",
                                       "VORN device 3 stylus 0 DOWN at coordinates ( 0.75 0.666667 )"}));
}

// Non-scaled, a driver contact lands where its screen point is over the widget; scaled, the
// normalised point spans the widget. TUIO cursors carry no screen point and always scale.
void TestVorntestPaint::unscaledDrawingFollowsTheScreenPoint()
{
    const QPoint under(120, 90);
    // The two positions disagree on purpose: the screen point lies over pixel (120, 90), while the
    // normalised point scales to (300, 225). The pixel that gets the colour thus tells which one
    // was used.
    const TouchPosition position{QPointF(0.75, 0.75), QVariant(QPointF(theWidget->mapToGlobal(under)))};
    theWidget->setRenderScaled(false);
    theWidget->addTouch(kDevice, 0, position, "touch", LabelAbove, -1, false);
    theWidget->addTouch(-1, 1, TouchPosition{QPointF(0.25, 0.25), QVariant()}, "cursor", LabelAbove, -1, false);
    deliver();
    QCOMPARE(theWidget->canvas().pixelColor(under), QtPaintWidget::kTouchColours.at(0));
    QCOMPARE(theWidget->canvas().pixelColor(100, 75), QtPaintWidget::kTouchColours.at(1));
    theWidget->setRenderScaled(true);
    // A new contact number is needed, as contact 0 is still down and a second press of it would
    // draw nothing.
    theWidget->addTouch(kDevice, 2, position, "touch", LabelAbove, -1, false);
    deliver();
    QCOMPARE(theWidget->canvas().pixelColor(300, 225), QtPaintWidget::kTouchColours.at(2));
}

// The widget's geometry is read in its own thread when the event is handled, not by the thread
// that posts: a contact posted before a resize lands where the resized widget puts it.
void TestVorntestPaint::drawingPointIsTakenWhenHandled()
{
    theWidget->addTouch(kDevice, 0, TouchPosition{QPointF(0.5, 0.5), QVariant()}, "touch", LabelAbove, -1, false);
    // At the old size the point would be pixel (200, 150), at the new one (400, 300). The canvas
    // must have grown by then too, since (400, 300) lies outside the old image.
    theWidget->resize(2 * kWidth, 2 * kHeight);
    deliver();
    QCOMPARE(theWidget->canvas().pixelColor(kWidth, kHeight), QtPaintWidget::kTouchColours.at(0));
    QCOMPARE(theWidget->canvas().pixelColor(kWidth / 2, kHeight / 2).alpha(), 0);
}

void TestVorntestPaint::clearKeepsTheLabels()
{
    theWidget->addTouch(kDevice, 0, at(100, 100), "VORN device 3 touch", LabelAbove, -1, false);
    deliver();
    QVERIFY(theWidget->canvas().pixelColor(100, 100).alpha() > 0);
    // Takes effect at once, without deliver(). The contact is still down, so its label stays.
    theWidget->clear();
    QCOMPARE(theWidget->canvas().pixelColor(100, 100).alpha(), 0);
    QCOMPARE(theWidget->shownLabels(), QStringList{"VORN device 3 touch 1"});
}

void TestVorntestPaint::mouseButtons()
{
    // Not shown: the mouse draws nothing.
    QTest::mousePress(theWidget.get(), Qt::LeftButton, {}, QPoint(30, 30));
    QTest::mouseRelease(theWidget.get(), Qt::LeftButton, {}, QPoint(30, 30));
    QCOMPARE(theWidget->canvas().pixelColor(30, 30).alpha(), 0);

    theWidget->setShowMouseEvents(true);
    QTest::mousePress(theWidget.get(), Qt::RightButton, {}, QPoint(50, 50));
    QCOMPARE(theWidget->shownLabels(), QStringList{"Mouse button 2"});
    // A second button while one is held is ignored, its release too.
    QTest::mousePress(theWidget.get(), Qt::LeftButton, {}, QPoint(50, 50));
    // This release must not end the right button's stroke; the label checked next would be gone if
    // it did.
    QTest::mouseRelease(theWidget.get(), Qt::LeftButton, {}, QPoint(50, 50));
    QCOMPARE(theWidget->shownLabels(), QStringList{"Mouse button 2"});
    QTest::mouseMove(theWidget.get(), QPoint(150, 50));
    QTest::mouseRelease(theWidget.get(), Qt::RightButton, {}, QPoint(150, 50));
    QVERIFY(theWidget->shownLabels().isEmpty());
    // The right button has index 1, which picks both the second colour and the label's number, 1 +
    // 1.
    const QColor second = QtPaintWidget::kMouseColours.at(1);
    QCOMPARE(theWidget->canvas().pixelColor(50, 50), second);
    QCOMPARE(theWidget->canvas().pixelColor(100, 50), second);
    QCOMPARE(logCount(), 0); // mouse input is not logged
}

void TestVorntestPaint::qtTouches_data()
{
    QTest::addColumn<QString>("deviceName");
    QTest::addColumn<QString>("label");
    QTest::newRow("named") << "Panel" << "Qt device \"Panel\" touch";
    QTest::newRow("nameless") << "" << "Qt touch";
}

void TestVorntestPaint::qtTouches()
{
    QFETCH(QString, deviceName);
    QFETCH(QString, label);
    QTouchDevice* device = QTest::createTouchDevice();
    device->setName(deviceName);
    // Not shown: nothing drawn.
    QTest::touchEvent(theWidget.get(), device).press(0, QPoint(60, 60), theWidget.get());
    QTest::touchEvent(theWidget.get(), device).release(0, QPoint(60, 60), theWidget.get());
    QCOMPARE(theWidget->canvas().pixelColor(60, 60).alpha(), 0);

    theWidget->setShowQtTouchEvents(true);
    // Unscaled, the touch is drawn at its own pixel, so the canvas can be checked at the
    // coordinates passed to QTest.
    theWidget->setRenderScaled(false);
    TouchIds ids;
    theWidget->installEventFilter(&ids);
    QTest::touchEvent(theWidget.get(), device).press(0, QPoint(60, 60), theWidget.get());
    // Qt numbers the points itself; the label shows its number plus one, below the point.
    QCOMPARE(ids.seen.size(), 1);
    QCOMPARE(theWidget->shownLabels(), QStringList{label + ' ' + QString::number(ids.seen.first() + 1)});
    // The temporary sequence sends its event when it is destroyed at the end of the statement.
    // Press, move and release therefore need a statement each to reach the widget as separate
    // events.
    QTest::touchEvent(theWidget.get(), device).move(0, QPoint(160, 60), theWidget.get());
    QTest::touchEvent(theWidget.get(), device).release(0, QPoint(160, 60), theWidget.get());
    QVERIFY(theWidget->shownLabels().isEmpty());
    // Qt picks the id, so the expected colour has to be worked out from it and cannot be written
    // down as a fixed entry.
    const QColor colour = retrieveColor(QtPaintWidget::kTouchColours, unsigned(ids.seen.first()));
    QCOMPARE(theWidget->canvas().pixelColor(60, 60), colour);
    QCOMPARE(theWidget->canvas().pixelColor(110, 60), colour);
    QCOMPARE(logCount(), 0);
}

void TestVorntestPaint::gestureDescriptions_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("direction");
    QTest::addColumn<float>("scale");
    QTest::addColumn<float>("rotation");
    QTest::addColumn<QString>("text");
    QTest::newRow("tap") << 7 << 0 << 0.0f << 0.0f << "Tap";
    QTest::newRow("two finger drag left") << 3 << 1 << 0.0f << 0.0f << "Two finger drag (left); position: (120 , -5)";
    // A direction outside the known ones is named as invalid and the rest of the text stays. The
    // position appears for the two finger and the plain drag, but not for the four finger drag
    // below.
    QTest::newRow("drag, invalid direction") << 6 << 7 << 0.0f << 0.0f << "Drag (invalid direction); position: (120 , -5)";
    QTest::newRow("four finger drag down") << 5 << 4 << 0.0f << 0.0f << "Four finger drag (down)";
    QTest::newRow("small pinch") << 1 << 0 << 0.0003f << 0.0f << "Pinch / Expand";
    QTest::newRow("expand") << 1 << 0 << 0.0005f << 0.0f << "Pinch / Expand (Expand)";
    QTest::newRow("pinch") << 1 << 0 << -0.0005f << 0.0f << "Pinch / Expand (Pinch)";
    // The limit itself does not count as a rotation. 0.1f is slightly more than the double 0.1, so
    // this row also needs the comparison to be made in float; against a double it would read
    // "Anti-clockwise".
    QTest::newRow("rotation of exactly 0.1") << 2 << 0 << 0.0f << 0.1f << "Rotate";
    QTest::newRow("anti-clockwise") << 2 << 0 << 0.0f << 0.2f << "Rotate (Anti-clockwise)";
    QTest::newRow("clockwise") << 2 << 0 << 0.0f << -0.2f << "Rotate (Clockwise)";
    // Squeeze has a higher limit than pinch: -0.003 gives no direction here, while -0.0005 is
    // already a pinch.
    QTest::newRow("squeeze below its threshold") << 11 << 0 << -0.003f << 0.0f << "Squeeze / Splay";
    QTest::newRow("splay") << 11 << 0 << 0.005f << 0.0f << "Squeeze / Splay (Splay)";
    QTest::newRow("force drag") << 17 << 0 << 0.0f << 0.0f << "Force drag";
    QTest::newRow("kind 0") << 0 << 0 << 0.0f << 0.0f << "";
    QTest::newRow("kind 18") << 18 << 0 << 0.0f << 0.0f << "";
}

void TestVorntestPaint::gestureDescriptions()
{
    QFETCH(int, kind);
    QFETCH(int, direction);
    QFETCH(float, scale);
    QFETCH(float, rotation);
    QFETCH(QString, text);
    theWidget->receiveGesture(gesture(kind, 1, direction, scale, rotation, 120, -5), 1);
    deliver();
    // A kind without a description still leaves the prefix with the device number, which is not
    // the same as the empty text of a cleared line.
    QCOMPARE(theWidget->gestureText(), "Current gesture for device 1: " + text);
}

void TestVorntestPaint::tapStaysItsMoment()
{
    QElapsedTimer posted;
    // Started before the gesture is posted, so the measured time cannot come out shorter than the
    // time the text was shown.
    posted.start();
    theWidget->receiveGesture(gesture(7, 4), 1);
    deliver();
    QCOMPARE(theWidget->gestureText(), QString("Current gesture for device 1: Tap"));
    QTRY_VERIFY_WITH_TIMEOUT(theWidget->gestureText().isEmpty(), 5000);
    QVERIFY(posted.elapsed() >= QtPaintWidget::kGestureTextMs);
}

void TestVorntestPaint::dragClearsAtItsEnd()
{
    const QString text = "Current gesture for device 2: Two finger drag (left); position: (120 , -5)";
    // Ended before its moment is over: cleared when it is.
    QElapsedTimer began;
    began.start();
    // Phase 1 begins the gesture, 2 continues it and 3 ends it. All four records are handled in
    // one go, so the end comes long before kGestureTextMs is over and the text has to outlast it.
    for (int phase : {1, 2, 2, 3})
        theWidget->receiveGesture(gesture(3, phase, 1, 0, 0, 120, -5), 2);
    deliver();
    QCOMPARE(theWidget->gestureText(), text);
    QTRY_VERIFY_WITH_TIMEOUT(theWidget->gestureText().isEmpty(), 5000);
    QVERIFY(began.elapsed() >= QtPaintWidget::kGestureTextMs);

    // Ended after it: cleared at its end.
    theWidget->receiveGesture(gesture(3, 1, 1, 0, 0, 120, -5), 2);
    deliver();
    // Waits past the minimum time with the gesture still going on: the text must stay, since its
    // end has not come yet.
    QTest::qWait(QtPaintWidget::kGestureTextMs + 50);
    QCOMPARE(theWidget->gestureText(), text);
    theWidget->receiveGesture(gesture(3, 3, 1, 0, 0, 120, -5), 2);
    deliver();
    QVERIFY(theWidget->gestureText().isEmpty());
}

void TestVorntestPaint::gestureWithoutABeginningClearsAtOnce()
{
    // Without phase 1 there is no beginning from which to count the minimum time, so the end
    // clears the text straight away, even though it has only just appeared.
    for (int phase : {0, 2})
        theWidget->receiveGesture(gesture(6, phase, 2), 1);
    deliver();
    QCOMPARE(theWidget->gestureText(), QString("Current gesture for device 1: Drag (right); position: (0 , 0)"));
    theWidget->receiveGesture(gesture(6, 3, 2), 1);
    deliver();
    QVERIFY(theWidget->gestureText().isEmpty());
}

void TestVorntestPaint::gestureLogLines()
{
    // Phase 2 counts as movement and is dropped while the box is off; the beginning and the end
    // are logged either way.
    setLogMovement(false);
    for (int phase : {1, 2, 3})
        theWidget->receiveGesture(gesture(9, phase), 5);
    deliver();
    QCOMPARE(logTexts(), (QStringList{"VORN device 5 gesture event type: 9 phase: 1",
                                      "VORN device 5 gesture event type: 9 phase: 3"}));
    setLogMovement(true);
    theWidget->receiveGesture(gesture(9, 2), 5);
    deliver();
    QCOMPARE(logTexts(2), QStringList{"VORN device 5 gesture event type: 9 phase: 2"});
}

void TestVorntestPaint::logWindowControls()
{
    displayInLogWindow("one", false, Qt::black);
    displayInLogWindow("two", false, Qt::red);
    QCOMPARE(logLines().at(1).colour, QColor(Qt::red));
    logWindow()->findChild<QPushButton*>("clearLogButton")->click();
    QCOMPARE(logCount(), 0);
    displayInLogWindow("three", false, Qt::black);
    QCOMPARE(logTexts(), QStringList{"three"});
    // The view must hold this line alone, without an empty line or remains of the cleared ones.
    QCOMPARE(logWindow()->view()->toPlainText(), QString("three"));
    logWindow()->findChild<QPushButton*>("closeButton")->click();
    QVERIFY(!logWindow()->isVisible());
    showLogWindow(nullptr);
    QVERIFY(logWindow()->isVisible());
}

void TestVorntestPaint::linesFromOtherThreadsKeepTheirOrder()
{
    QThread* thread = QThread::create([] {
        for (int i = 0; i < 50; ++i)
            displayInLogWindow(QString::number(i), false, Qt::black);
    });
    thread->start();
    // Blocks the window's own thread until the other one is done. Logging from another thread must
    // therefore not wait for the window, or neither thread would get on; the lines show up later,
    // in the event loop of the QTRY_COMPARE.
    QVERIFY(thread->wait(10000));
    delete thread;
    QTRY_COMPARE(logCount(), 50);
    QStringList expected;
    for (int i = 0; i < 50; ++i)
        expected << QString::number(i);
    QCOMPARE(logTexts(), expected);
}

void TestVorntestPaint::screenshot()
{
    // The contacts are not released, so that their labels are in the picture along with the
    // strokes.
    theWidget->addTouch(kDevice, 0, at(40, 60), "VORN device 3 touch", LabelAbove, -1, false);
    theWidget->updateTouch(kDevice, 0, at(200, 90), -1);
    theWidget->addTouch(kDevice, 1, at(60, 200), "VORN device 3 pen", LabelAbove, 0.5, false);
    theWidget->updateTouch(kDevice, 1, at(300, 160), 0.5);
    theWidget->receiveGesture(gesture(8, 1), 3);
    deliver();
    QVERIFY(!saveScreenshot(*theWidget, "vorntest-paintwidget").isEmpty());
    displayInLogWindow("VORN device 3 stylus 0 MOVE to coordinates ( 0.5 0.5 ), delta: ( 0.1 0 )", true, Qt::red);
    QVERIFY(!saveScreenshot(*logWindow(), "vorntest-logwindow").isEmpty());
}

QTEST_MAIN(TestVorntestPaint)
#include "tst_vorntestpaint.moc"
