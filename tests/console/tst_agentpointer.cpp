// The agent's touches as the X server's other clients see them: the agent itself in this process
// on a private X server, with its default settings and no uinput node (its path pointed where
// there is none), the real daemon with a virtual device, touches injected through the library,
// and an XInput2 listener of the test's own reading the pointer's motion, presses and releases.

#include "consolefixture.h"
#include "probeclient.h"
#include "xvfbserver.h"

#include "console/systrayagent.h"

#include "platform/hideventposter.h"
#include "vornapiinternal.h"

#include <QApplication>
#include <QtTest>

#include <cmath>
#include <memory>

#include "xinputlistener.h" // after Qt: Xlib's macros clash with Qt's headers

namespace {
const unsigned char kDevice = 7;
// Wide enough that a hold's 1000 units of movement are more than a second of slow dragging.
const QSize kScreen(1920, 1080);
const int kStepMs = 20;
// The pointer passes within this many pixels of each step (the pipeline rounds positions).
const int kNear = 2;

QList<QPointF> line(const QPointF& from, int steps, const QPointF& step)
{
    QList<QPointF> points;
    for (int i = 0; i <= steps; ++i)
        points << from + i * step;
    return points;
}

// Three quarters of a circle at the speed, in steps of kStepMs.
QList<QPointF> arc(const QPointF& centre, double radius, double pixelsPerSecond)
{
    const double length = 1.5 * M_PI * radius;
    const int steps = int(length / pixelsPerSecond * 1000 / kStepMs);
    QList<QPointF> points;
    for (int i = 0; i <= steps; ++i) {
        const double angle = 1.5 * M_PI * i / steps;
        points << centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
    }
    return points;
}
}

Q_DECLARE_METATYPE(QList<QPointF>)

class TestAgentPointer : public QObject
{
    Q_OBJECT
public:
    explicit TestAgentPointer(const QByteArray& display)
        : theDisplay(display)
    {
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void aTouchMovesThePointerWithoutUinput();
    void slowMovementArrivesAsTouched_data();
    void slowMovementArrivesAsTouched();
    void touchesMoveThePointerAfterTheDaemonRestarts();

private:
    static QPoint rawOf(const QPointF& pixel);
    // One contact along the points, each due kStepMs after the last, lifted at the last. The
    // points follow the clock: on a busy machine those already past are passed over, as a finger
    // goes on moving whether or not the controller reports; the points sent are returned.
    static QList<QPointF> touchAlong(const QList<QPointF>& points);
    // One press and one release of button 1, each near its point.
    void verifyClick(const QPoint& press, const QPoint& release);
    // Taps at the point until the listener sees button 1 go down and up; false on time-out.
    bool tapUntilClicked(const QPointF& at, int timeoutMs);

    QByteArray theDisplay;
    std::unique_ptr<ConsoleFixture> theFixture;
    std::unique_ptr<SystrayAgent> theAgent;
    XInputListener theListener;
};

void TestAgentPointer::initTestCase()
{
    Q_INIT_RESOURCE(daemon);
    theFixture.reset(new ConsoleFixture({kDevice}, {}, "logtrace=y\n"));
    theFixture->useSessionServices();
    HidEventPoster::instance().uinputPath = "/nonexistent/uinput";
    QVERIFY2(theFixture->start(), qPrintable(theFixture->error()));
    QVERIFY(theListener.open(theDisplay));
    theAgent.reset(new SystrayAgent);
    QCOMPARE(theAgent->start(), -1);
    QVERIFY(theAgent->isPrimary());
    // The registrations reach the daemon in the background.
    QVERIFY(tapUntilClicked(QPointF(100, 100), 15000));
}

void TestAgentPointer::cleanupTestCase()
{
    if (theAgent)
        theAgent->end();
    theAgent.reset();
    theListener.close();
    theFixture.reset();
}

void TestAgentPointer::init()
{
    theListener.read(100);
    theListener.clear();
}

// The daemon maps 0..65535 onto the monitor's first to last pixel, rounding down.
QPoint TestAgentPointer::rawOf(const QPointF& pixel)
{
    return QPoint(int(std::ceil(std::round(pixel.x()) * 65535.0 / (kScreen.width() - 1))),
                  int(std::ceil(std::round(pixel.y()) * 65535.0 / (kScreen.height() - 1))));
}

QList<QPointF> TestAgentPointer::touchAlong(const QList<QPointF>& points)
{
    QList<QPointF> sent;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < points.size(); ++i) {
        const bool last = i + 1 == points.size();
        if (!last && clock.elapsed() >= (i + 1) * kStepMs)
            continue;
        const QPoint raw = rawOf(points.at(i));
        HXApiInjectTouch(kDevice, unsigned(raw.x()), unsigned(raw.y()), 0, last ? 0 : 1);
        sent << points.at(i);
        QTest::qWait(int(std::max<qint64>(1, (i + 1) * kStepMs - clock.elapsed())));
    }
    return sent;
}

bool TestAgentPointer::tapUntilClicked(const QPointF& at, int timeoutMs)
{
    return theListener.waitFor(
        [&] {
            if (theListener.buttons(1).size() >= 2)
                return true;
            touchAlong({at, at});
            return false;
        },
        timeoutMs);
}

void TestAgentPointer::verifyClick(const QPoint& press, const QPoint& release)
{
    const QList<XInputListener::Event> buttons = theListener.buttons(1);
    QVERIFY2(buttons.size() == 2 && buttons.at(0).type == XI_RawButtonPress
                 && buttons.at(1).type == XI_RawButtonRelease,
             qPrintable(theListener.describeButtons()));
    QVERIFY2((buttons.at(0).position - press).manhattanLength() <= kNear, qPrintable(theListener.describeButtons()));
    QVERIFY2((buttons.at(1).position - release).manhattanLength() <= kNear, qPrintable(theListener.describeButtons()));
}

void TestAgentPointer::aTouchMovesThePointerWithoutUinput()
{
    QVERIFY(HidEventPoster::instance().postsToSession());
    touchAlong(line(QPointF(500, 300), 3, QPointF(10, 5)));
    QVERIFY(theListener.waitFor([&] { return theListener.buttons(1).size() >= 2; }, 10000));
    verifyClick(QPoint(500, 300), QPoint(530, 315));
}

void TestAgentPointer::slowMovementArrivesAsTouched_data()
{
    QTest::addColumn<QList<QPointF>>("points");
    // 50 pixels a second.
    QTest::newRow("slow drag") << line(QPointF(300, 400), 100, QPointF(1, 0));
    QTest::newRow("slow small circle") << arc(QPointF(900, 500), 12, 10);
}

void TestAgentPointer::slowMovementArrivesAsTouched()
{
    QFETCH(QList<QPointF>, points);
    const QList<QPointF> sent = touchAlong(points);
    const QPoint last = points.last().toPoint();
    QVERIFY(theListener.waitFor([&] { return theListener.buttons(1).size() >= 2; }, 10000));
    theListener.read(200);
    verifyClick(points.first().toPoint(), last);
    for (const QPointF& point : sent) {
        QVERIFY2(theListener.passedNear(point.toPoint(), kNear),
                 qPrintable(QString("never near %1,%2; %3").arg(point.x()).arg(point.y()).arg(theListener.describeButtons())));
    }
}

// The daemon keeps names per connection and never sends the lift of a touch it was given when
// it went away.
void TestAgentPointer::touchesMoveThePointerAfterTheDaemonRestarts()
{
    // A finger held still would become a right click, whose first record lifts the button.
    QVERIFY(ConsoleFixture::set(0, "interactive_touch", "0"));
    const QPoint down = rawOf(QPointF(200, 200));
    HXApiInjectTouch(kDevice, unsigned(down.x()), unsigned(down.y()), 0, 1);
    QVERIFY(theListener.waitFor([&] { return theListener.buttons(1).size() == 1; }, 10000));
    QVERIFY(theFixture->daemon().stop());
    QVERIFY2(theListener.waitFor([&] { return theListener.buttons(1).size() == 2; }, 10000),
             qPrintable(theListener.describeButtons()));
    verifyClick(QPoint(200, 200), QPoint(200, 200));
    theListener.clear();

    QVERIFY(theFixture->daemon().start());
    ProbeClient probe;
    QVERIFY(probe.start(theFixture->daemon().port()));
    for (const QString& name : {SystrayAgent::userName(), QString("VORN Daemon")}) {
        const QStringList asking{"program=" + name, "registerasrunning=n", "failifrunning=y", "signalrunningapps=n",
                                 "value=0"};
        QTRY_COMPARE_WITH_TIMEOUT(probe.call("registerprogram", asking).error, QString("Already Running"), 10000);
    }
    QVERIFY2(tapUntilClicked(QPointF(700, 600), 15000), qPrintable(theListener.describeButtons()));
    verifyClick(QPoint(700, 600), QPoint(700, 600));
    QVERIFY(ConsoleFixture::remove(0, "interactive_touch"));
}

int main(int argc, char** argv)
{
    XvfbServer server(kScreen);
    if (!server.start()) {
        qWarning("%s", qPrintable(server.error()));
        return 1;
    }
    qputenv("DISPLAY", server.displayName());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    TestAgentPointer test(server.displayName());
    return QTest::qExec(&test, argc, argv);
}

#include "tst_agentpointer.moc"
