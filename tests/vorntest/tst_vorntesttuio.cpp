// The test tool's TUIO input over real UDP on the loopback: cursors of the suite's TUIO server
// drawn over the whole paint widget and logged as "TUIO", cursor ids reused as new strokes,
// object messages and broken datagrams from a bare oscpack sender passing by, and the main
// window lifting the cursors when the driver source is chosen again.

#include "daemonprocess.h"
#include "librarytarget.h"
#include "screenshot.h"
#include "udpports.h"
#include "vorntesttest.h"

#include "appkit/tuioclient/tuioclient.h"
#include "vorn-test/logwindow.h"
#include "vorn-test/qtpaintwidget.h"
#include "vorn-test/tuiopainter.h"
#include "vorn-test/vorntest.h"
#include "vorn-tuio/tuioserver.h"

#include <oscpack/ip/UdpSocket.h>
#include <oscpack/osc/OscOutboundPacketStream.h>

#include <QAction>
#include <QCheckBox>
#include <QtTest>

#include <memory>

using namespace vorntest;
using namespace vorntesttest;

namespace {
constexpr int kTimeoutMs = 10000;
constexpr int kWidth = 800;
constexpr int kHeight = 600;

bool painted(const QImage& canvas, int x, int y)
{
    return canvas.pixelColor(x, y).alpha() > 0;
}

// Painted pixels of the canvas outside the box around a point.
int paintedOutside(const QImage& canvas, const QPoint& centre, int halfSide)
{
    int count = 0;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            const bool inside = qAbs(x - centre.x()) <= halfSide && qAbs(y - centre.y()) <= halfSide;
            count += !inside && painted(canvas, x, y) ? 1 : 0;
        }
    }
    return count;
}

// OSC written by hand: what no TUIO server of the suite sends.
class BareSender
{
public:
    explicit BareSender(int port) : theSocket(IpEndpointName("127.0.0.1", port)) {}

    void send(const QByteArray& datagram) { theSocket.Send(datagram.constData(), std::size_t(datagram.size())); }

    // A tangible object of the 2Dobj profile, alive and set in one frame.
    static QByteArray objectFrame()
    {
        char buffer[1024];
        osc::OutboundPacketStream stream(buffer, sizeof buffer);
        stream << osc::BeginBundleImmediate;
        stream << osc::BeginMessage("/tuio/2Dobj") << "alive" << osc::int32(4) << osc::EndMessage;
        stream << osc::BeginMessage("/tuio/2Dobj") << "set" << osc::int32(4) << osc::int32(12) << 0.5f << 0.5f
               << 0.0f << 0.0f << 0.0f << 0.0f << 0.0f << 0.0f << osc::EndMessage;
        stream << osc::BeginMessage("/tuio/2Dobj") << "fseq" << osc::int32(-1) << osc::EndMessage;
        stream << osc::EndBundle;
        return QByteArray(stream.Data(), int(stream.Size()));
    }

    // A cursor frame whose only set message lacks its position.
    static QByteArray cursorFrame(osc::int32 session, bool withPosition)
    {
        char buffer[1024];
        osc::OutboundPacketStream stream(buffer, sizeof buffer);
        stream << osc::BeginBundleImmediate;
        stream << osc::BeginMessage("/tuio/2Dcur") << "alive" << session << osc::EndMessage;
        stream << osc::BeginMessage("/tuio/2Dcur") << "set" << session;
        if (withPosition)
            stream << 0.1f << 0.1f << 0.0f << 0.0f << 0.0f;
        stream << osc::EndMessage;
        stream << osc::BeginMessage("/tuio/2Dcur") << "fseq" << osc::int32(-1) << osc::EndMessage;
        stream << osc::EndBundle;
        return QByteArray(stream.Data(), int(stream.Size()));
    }

private:
    UdpTransmitSocket theSocket;
};

// The suite's TUIO server as the source: one call a frame.
class Source
{
public:
    explicit Source(int port) : theServer("127.0.0.1", port) {}

    bool isValid() const { return theServer.isValid(); }
    void add(int index, double x, double y)
    {
        theServer.addCursor(1, index, x, y);
        theServer.commitFrame();
    }
    void move(int index, double x, double y)
    {
        theServer.updateCursor(1, index, x, y);
        theServer.commitFrame();
    }
    void remove(int index)
    {
        theServer.removeCursor(1, index);
        theServer.commitFrame();
    }

private:
    vorntuio::TUIOServer theServer;
};
} // namespace

class TestVorntestTuio : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void cursorsCoverTheWholeWidget_data();
    void cursorsCoverTheWholeWidget();
    void reusedCursorIdStartsANewStroke();
    void objectsAndBrokenDatagramsDrawNothing();
    void driverSourceLiftsTheCursors();

private:
    // A paint widget of 800 x 600 with a connected client and its painter.
    bool openPainter();
    void waitForLines(int count) { QTRY_COMPARE_WITH_TIMEOUT(logCount(), count, kTimeoutMs); }

    std::unique_ptr<DaemonProcess> theAbsentDaemon;
    int thePort = 0;
    std::unique_ptr<QtPaintWidget> theWidget;
    std::unique_ptr<TUIO::TuioClient> theClient;
    std::unique_ptr<TuioPainter> thePainter;
};

void TestVorntestTuio::initTestCase()
{
    // The main window opens the client library: it looks for a daemon where none listens.
    theAbsentDaemon.reset(new DaemonProcess);
    QVERIFY2(theAbsentDaemon->isValid(), qPrintable(theAbsentDaemon->error()));
    QVERIFY(LibraryTarget::useInThisProcess(*theAbsentDaemon));
    showLogWindow(nullptr);
    logWindow()->findChild<QCheckBox*>("logMovementCheckBox")->setChecked(true);
}

void TestVorntestTuio::init()
{
    logWindow()->clearLog();
    thePort = freeUdpPort();
    QVERIFY(thePort > 0);
    VORNTest::setTuioPort(thePort);
}

void TestVorntestTuio::cleanup()
{
    thePainter.reset();
    theClient.reset();
    theWidget.reset();
}

bool TestVorntestTuio::openPainter()
{
    theWidget.reset(new QtPaintWidget);
    theWidget->resize(kWidth, kHeight);
    theWidget->show();
    if (!QTest::qWaitForWindowExposed(theWidget.get()) || theWidget->size() != QSize(kWidth, kHeight))
        return false;
    theClient.reset(new TUIO::TuioClient(thePort));
    thePainter.reset(new TuioPainter(theClient.get(), theWidget.get()));
    theClient->connect();
    return theClient->isConnected();
}

// A TUIO surface is the whole widget, whatever the scaled choice.
void TestVorntestTuio::cursorsCoverTheWholeWidget_data()
{
    QTest::addColumn<bool>("scaled");
    QTest::newRow("scaled") << true;
    QTest::newRow("non-scaled") << false;
}

void TestVorntestTuio::cursorsCoverTheWholeWidget()
{
    QFETCH(bool, scaled);
    QVERIFY(openPainter());
    theWidget->setRenderScaled(scaled);
    Source source(thePort);
    QVERIFY(source.isValid());

    source.add(0, 0.5, 0.25);
    QTRY_COMPARE_WITH_TIMEOUT(theWidget->shownLabels(), QStringList{"Scaled TUIO cursor 1"}, kTimeoutMs);
    const QImage& canvas = theWidget->canvas();
    QCOMPARE(canvas.pixelColor(400, 150), QtPaintWidget::kTouchColours.first());
    QVERIFY(!painted(canvas, 400, 160));
    source.move(0, 0.75, 0.25);
    source.remove(0);
    waitForLines(3);
    const QList<LogLine> lines = logLines();
    QCOMPARE(lines.at(0).text, QString("TUIO stylus 0 DOWN at coordinates ( 0.5 0.25 )"));
    QCOMPARE(lines.at(1).text, QString("TUIO stylus 0 MOVE to coordinates ( 0.75 0.25 ), delta: ( 0.25 0 )"));
    QCOMPARE(lines.at(1).colour, QColor(Qt::red));
    QCOMPARE(lines.at(2).text, QString("TUIO stylus 0 UP"));
    QCOMPARE(canvas.pixelColor(500, 150), QtPaintWidget::kTouchColours.first());
    QVERIFY(theWidget->shownLabels().isEmpty());
    QVERIFY(theClient->getTuioCursors().empty());
}

// The client gives a new cursor the lowest free id: after a lift that is the same id, which
// must begin a stroke of its own, not continue the old one.
void TestVorntestTuio::reusedCursorIdStartsANewStroke()
{
    QVERIFY(openPainter());
    Source source(thePort);
    source.add(0, 0.25, 0.5);
    source.remove(0);
    source.add(1, 0.75, 0.5);
    waitForLines(3);
    QCOMPARE(logTexts(), (QStringList{"TUIO stylus 0 DOWN at coordinates ( 0.25 0.5 )", "TUIO stylus 0 UP",
                                      "TUIO stylus 0 DOWN at coordinates ( 0.75 0.5 )"}));
    QCOMPARE(theWidget->shownLabels(), QStringList{"Scaled TUIO cursor 1"});
    const QImage& canvas = theWidget->canvas();
    QVERIFY(painted(canvas, 200, 300));
    QVERIFY(painted(canvas, 600, 300));
    QVERIFY(!painted(canvas, 400, 300));
    source.move(1, 0.75, 0.75);
    waitForLines(4);
    QVERIFY(painted(canvas, 600, 400));
    QVERIFY(!painted(canvas, 400, 300));
}

void TestVorntestTuio::objectsAndBrokenDatagramsDrawNothing()
{
    QVERIFY(openPainter());
    BareSender bare(thePort);
    bare.send(BareSender::objectFrame());
    const QByteArray whole = BareSender::cursorFrame(7, true);
    bare.send(whole.left(whole.size() / 2));
    bare.send(whole.left(whole.size() - 3));
    bare.send(QByteArray("#bundle\0", 8));
    bare.send(BareSender::cursorFrame(8, false));
    // A blob claiming a gigabyte: oscpack read past the datagram and ended the tool.
    bare.send(QByteArray::fromHex("2f7475696f2f3244637572002c6262004000000000000000"));
    Source source(thePort);
    source.add(0, 0.5, 0.5);
    QTRY_COMPARE_WITH_TIMEOUT(theWidget->shownLabels(), QStringList{"Scaled TUIO cursor 1"}, kTimeoutMs);
    QCOMPARE(logTexts(), QStringList{"TUIO stylus 0 DOWN at coordinates ( 0.5 0.5 )"});
    QCOMPARE(paintedOutside(theWidget->canvas(), QPoint(400, 300), 6), 0);
    QVERIFY(painted(theWidget->canvas(), 400, 300));
    QCOMPARE(int(theClient->getTuioCursors().size()), 1);
}

void TestVorntestTuio::driverSourceLiftsTheCursors()
{
    CommandLineArguments arguments;
    arguments.driverEvents = false;
    arguments.tuioEvents = true;
    VORNTest window(arguments);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!udpPortIsFree(thePort));
    QtPaintWidget* paint = window.paintWidget();
    Source source(thePort);
    source.add(0, 0.2, 0.3);
    source.add(1, 0.6, 0.4);
    source.move(1, 0.7, 0.6);
    waitForLines(3);
    QCOMPARE(paint->shownLabels(), (QStringList{"Scaled TUIO cursor 1", "Scaled TUIO cursor 2"}));
    QVERIFY(!saveScreenshot(window, "vorntest-mainwindow-tuio").isEmpty());

    window.findChild<QAction*>("actionVORNInterface")->trigger();
    QCoreApplication::sendPostedEvents(paint, 0);
    QCOMPARE(logTexts(3), (QStringList{"TUIO stylus 0 UP", "TUIO stylus 1 UP"}));
    QVERIFY(paint->shownLabels().isEmpty());
    // The client is gone with its port.
    QVERIFY(udpPortIsFree(thePort));

    // TUIO chosen again, twice: each time a client of its own on the same port. A new client
    // takes only the cursors the source sets after it came.
    QAction* tuio = window.findChild<QAction*>("actionTUIOInterface");
    tuio->trigger();
    source.add(2, 0.5, 0.5);
    waitForLines(6);
    QCOMPARE(logTexts(5), QStringList{"TUIO stylus 0 DOWN at coordinates ( 0.5 0.5 )"});
    tuio->trigger();
    QCoreApplication::sendPostedEvents(paint, 0);
    QCOMPARE(logTexts(6), QStringList{"TUIO stylus 0 UP"});
    QVERIFY(!udpPortIsFree(thePort));
    source.move(2, 0.5, 0.75);
    waitForLines(8);
    QCOMPARE(logTexts(7), QStringList{"TUIO stylus 0 DOWN at coordinates ( 0.5 0.75 )"});
    QCOMPARE(paint->shownLabels(), QStringList{"Scaled TUIO cursor 1"});
}

QTEST_MAIN(TestVorntestTuio)
#include "tst_vorntesttuio.moc"
