// A TUIO source that sends far faster than the driver link takes gesture records: strokes whose
// moves come as fast as the loopback carries them, while the driver does not answer. What waits
// stays bounded (an update supersedes the unsent one before it), every touch-down and lift still
// arrives, and once the driver answers again the last state reaches it.

#include "fakedriver.h"
#include "fakegestureshell.h"
#include "outputfixtures.h"
#include "platformfakes.h"
#include "tuiosender.h"
#include "udpports.h"

#include "vorn-gestures/input/touchsources.h"
#include "vorn-gestures/input/tuioinput.h"
#include "vorn-gestures/input/vornlink.h"
#include "vorn-gestures/output/eventposting.h"

#include <QtTest>

#include <cmath>
#include <cstring>

using namespace outputfixtures;
using tuiotest::TuioSender;

namespace {
constexpr int kTimeoutMs = 10000;
constexpr int kStrokes = 20;
constexpr int kMovesAStroke = 500;

void deliverConfiguration(int subKind)
{
    _PointerEvent record;
    std::memset(&record, 0, sizeof record);
    record.type = _EventTypeConfiguration;
    record._pe._configEvent.subKind = quint16(subKind);
    HXConfigurationEventCallback(0, &record);
}

// The gesture states the driver got, in order.
QList<int> postedStates()
{
    QList<int> states;
    for (const _PointerEvent& record : fakedriver::driver().postedRecords())
        states << record._pe._gestureEvent.code1;
    return states;
}

int count(const QList<TouchEntry>& entries, int contactState)
{
    return int(std::count_if(entries.begin(), entries.end(), [contactState](const TouchEntry& entry) {
        return std::any_of(entry.touches.begin(), entry.touches.end(),
                           [contactState](const HXStylus& contact) { return contact.state == contactState; });
    }));
}
} // namespace

class TestTuioFlood : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void aFloodWhileTheDriverLagsStaysCurrent();

private:
    FakeGestureShell theShell;
    FakeDisplayList theDisplays;
    ScopedPlatformFake<DisplayList> theDisplayGuard{&theDisplays};
    RecordingSyntheticInput theInput;
    ScopedPlatformFake<SyntheticInput> theInputGuard{&theInput};
    TouchEntryLog theEntries;
};

void TestTuioFlood::initTestCase()
{
    theDisplays.list = {{1, "one", QRect(0, 0, 1000, 800), QRect(), 0, QSizeF(300, 240), true}};
    fakedriver::driver().reset();
    QTest::ignoreMessage(QtWarningMsg, "VORN API version: 06.00.465");
    HXStartVORNThreads();
    deliverConfiguration(_ConfigDriverConnected);
    QTRY_VERIFY_WITH_TIMEOUT(HXIsConnectedToVORN(), kTimeoutMs);
    QVERIFY(initializeEventPosting());
}

void TestTuioFlood::cleanupTestCase()
{
    deinitializeEventPosting();
    fakedriver::driver().holdPosting(false);
    HXDisconnectFromVORN();
}

void TestTuioFlood::aFloodWhileTheDriverLagsStaysCurrent()
{
    const int port = freeUdpPort();
    theShell.setGesturePreference("receive touches from tuio", true);
    theShell.setGesturePreference("tuio client port", port);
    TuioInput input;
    input.start();
    QVERIFY(input.client()->isConnected());
    const int before = fakedriver::driver().postedRecords().size();
    fakedriver::driver().holdPosting(true);
    theEntries.clear();

    TuioSender sender(port);
    int frame = 0;
    for (int stroke = 0; stroke < kStrokes; ++stroke) {
        const int session = 100 + stroke;
        // The touch-down and the lift are sent until the client has them, the moves between
        // as fast as they go (the loopback may drop some of those).
        QTRY_VERIFY_WITH_TIMEOUT((sender.sendFrame({session}, {{session, 0.2f, 0.5f}}, ++frame),
                                  input.client()->getTuioCursors().size() == 1),
                                 kTimeoutMs);
        for (int move = 1; move <= kMovesAStroke; ++move) {
            const float x = 0.2f + 0.6f * float(move) / kMovesAStroke;
            sender.sendFrame({session}, {{session, x, 0.5f + 0.1f * std::sin(float(move) / 20)}}, ++frame);
        }
        QTRY_VERIFY_WITH_TIMEOUT((sender.sendFrame({}, {}, ++frame), input.client()->getTuioCursors().empty()),
                                 kTimeoutMs);
        // A stroke leaves its begin, its updates merged into one and its end.
        QVERIFY(waitingGestureRecordCount() <= std::size_t(3 * (stroke + 1)));
    }

    fakedriver::driver().holdPosting(false);
    // Every stroke began and ended at the driver, and the last record is the last stroke's end.
    QTRY_COMPARE_WITH_TIMEOUT(postedStates().mid(before).count(HXGestureStateEnded), kStrokes, kTimeoutMs);
    const QList<int> states = postedStates().mid(before);
    QVERIFY(states.size() <= 3 * kStrokes);
    QCOMPARE(states.count(HXGestureStateBegan), kStrokes);
    QCOMPARE(states.last(), int(HXGestureStateEnded));
    // Every touch-down and lift reached the gesture handling.
    QTRY_COMPARE_WITH_TIMEOUT(count(theEntries.entries(), HXStylusUp), kStrokes, kTimeoutMs);
    QCOMPARE(count(theEntries.entries(), HXStylusDown), kStrokes);

    input.stop();
    theShell.setGesturePreference("receive touches from tuio", QVariant());
    theShell.setGesturePreference("tuio client port", QVariant());
}

QTEST_GUILESS_MAIN(TestTuioFlood)
#include "tst_tuioflood.moc"
