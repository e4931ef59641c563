// The multitouch event generators of every macOS layout, checked against event images written
// out field by field from the record tables, and their gesture bracketing: begin and end events,
// the switch between gestures, the scroll end repeated, the swipe smoothing and the force stages.
// Events are caught by the recording session poster; the timestamp comes from the test's clock.

#include "fakegestureshell.h"
#include "outputfixtures.h"
#include "platformfakes.h"

#include "vorn-gestures/output/generators/multitoucheventgenerator10_10.h"
#include "vorn-gestures/output/generators/multitoucheventgenerator10_6.h"
#include "vorn-gestures/output/generators/multitoucheventgenerator10_8.h"
#include "vorn-gestures/output/generators/swipesmoothing.h"

#include <QtEndian>
#include <QtTest>

using namespace outputfixtures;

namespace {
// The test clock counts in milliseconds and the events in nanoseconds: 1e6 ms * 1e6 = 1e12 ns. The
// two constants must be changed together.
constexpr double kClockMs = 1e6;
constexpr quint64 kTimestamp = 1000000000000ULL; // kClockMs in nanoseconds
constexpr quint64 kDeviceId = 0x400001234567890ULL;

// An image written in order, little-endian unless named.
class Image
{
public:
    // Each writer returns the image itself, so one chain of calls reads like the record's fields
    // in order. Nothing is aligned or padded automatically; gaps must be written with zeros().
    Image& u8(quint8 v) { theBytes.append(char(v)); return *this; }
    Image& zeros(int n) { theBytes.append(QByteArray(n, '\0')); return *this; }
    // The conversion fixes the byte order, so the expected images are the same on a big-endian
    // host.
    Image& u16(quint16 v) { char b[2]; qToLittleEndian(v, b); theBytes.append(b, 2); return *this; }
    Image& u32(quint32 v) { char b[4]; qToLittleEndian(v, b); theBytes.append(b, 4); return *this; }
    Image& i32(qint32 v) { return u32(quint32(v)); }
    Image& u64(quint64 v) { char b[8]; qToLittleEndian(v, b); theBytes.append(b, 8); return *this; }
    // A 16.16 fixed-point number: 0.25 becomes 16384 and -1 becomes -65536. The cast cuts towards
    // zero and does not round, which matters when the result is compared byte by byte.
    Image& fixed(double v) { return i32(qint32(v * 65536)); }
    Image& bytes(const QByteArray& more) { theBytes.append(more); return *this; }
    QByteArray data() const { return theBytes; }
    int size() const { return theBytes.size(); }

private:
    QByteArray theBytes;
};

HXStylus contact(qint32 state, double x, double y, double pressure = -1)
{
    HXStylus stylus;
    stylus.state = state;
    stylus.position = {x, y};
    stylus.screenPosition = {x * 1000, y * 1000};
    stylus.pressure = pressure;
    return stylus;
}

// The five values of a touching contact.
void touching(Image& image)
{
    // These are 20 bytes, the same for down and moved contacts and in both the 10.6 and the 10.9
    // layout, so the expected images share them.
    image.fixed(0.5).fixed(0.25).fixed(0).fixed(6.5).fixed(6.0);
}

// Reads any little-endian 32-bit word of a block, not just phases. The offset counts bytes from
// the start of the block, header included, and is not checked, so four bytes must exist there.
quint32 phaseWordOf(const QByteArray& block, int offset)
{
    return qFromLittleEndian<quint32>(block.constData() + offset);
}
}

class TestMultitouchGenerators : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void aTwoTouchEventOf10_6();
    void zoomBeginStepAndEndOf10_6();
    void rotationToZoomOf10_7();
    void zoomAndScrollBracketsOf10_8_data();
    void zoomAndScrollBracketsOf10_8();
    void anEventOf10_9();
    void withoutTouchesTheHandMeanIs0();
    void swipeSmoothing_data();
    void swipeSmoothing();
    void scrollPlusScaleOf10_10();
    void zoomAndRotationRunTogetherOf10_10();
    void forceStagesOf10_10();
    void scrollWheelPhases();

private:
    // The events recorded since the last clearPosted(), in posting order; init() clears them, so
    // index 0 is the first event of the current test or row.
    QList<QuartzEvent> events() const { return theInput.quartzEvents(); }

    FakeGestureShell theShell;
    RecordingSyntheticInput theInput;
    ScopedPlatformFake<SyntheticInput> theInputGuard{&theInput};
    ManualClock theClock{kClockMs};
};

void TestMultitouchGenerators::init()
{
    // Timestamps are part of the compared images, so the clock goes back to the same instant
    // before each test and row.
    theClock.set(kClockMs);
    theInput.clearPosted();
}

void TestMultitouchGenerators::aTwoTouchEventOf10_6()
{
    MultitouchEventGenerator10_6 generator;
    // The contact ids 1 and 2 show up in the records below as 5 and 6. One contact is down without
    // pressure and the other moved with 0.5, so one event covers both states and both pressure
    // cases.
    const TouchMap touches{{1, contact(HXStylusDown, 0.25, 0.5)}, {2, contact(HXStylusMoved, 0.75, 0.5, 0.5)}};
    // Type 0 with no gesture running posts no begin or end event, only a single event that carries
    // the contacts.
    generator.postGestureEvent(&touches, 0, 10, 20, OSX_GestureData());
    QCOMPARE(events().size(), 1);
    const QuartzEvent event = events().first();
    QCOMPARE(event.type, 29);
    QCOMPARE(event.location, QPointF(10, 20));
    QCOMPARE(event.integerField(110), 11);
    QCOMPARE(event.integerField(111), 0);
    QCOMPARE(event.integerField(112), 0);
    QList<int> items = event.fields();
    items.removeAll(QuartzEvent::EventSourceUnixProcessID); // stamped by the poster
    // The whole list of fields is compared, so a field set by mistake fails the test even if the
    // three expected values are right.
    QCOMPARE(items, (QList<int>{110, 111, 112}));

    Image records;
    // summary
    records.u32(96).u32(11).u64(kTimestamp).u32(0x30001).i32((16384 + 49152) / 2).i32(32768).i32(0).i32(0).u32(35);
    // The summary joins the state words of its contacts: 34 for down and 4 for moved give 34 | 4 =
    // 38. Its x is their mean, (16384 + 49152) / 2 = 32768, or 0.5.
    records.zeros(8).u32(34 | 4).zeros(44);
    // contact 1, down, no pressure
    records.u32(96).u32(11).u64(kTimestamp).u32(0x30001).fixed(0.25).fixed(0.5).fixed(0).u32(5).u32(34).u32(3).u32(34);
    // The contact reported no pressure, so its record holds 1.0; the second contact's record holds
    // its own 0.5.
    records.u32(0).u32(0).fixed(0).fixed(1.0).fixed(90).u32(2);
    touching(records);
    records.u32(0);
    // contact 2, moved
    records.u32(96).u32(11).u64(kTimestamp).u32(0x30001).fixed(0.75).fixed(0.5).fixed(0).u32(6).u32(34).u32(4).u32(4);
    records.u32(0).u32(0).fixed(0).fixed(0.5).fixed(90).u32(2);
    touching(records);
    records.u32(0);
    // vendor
    records.u32(72).u32(1).u64(0).u32(0).u16(0xFF00).u16(0x1777).u32(1).u32(40).u64(kDeviceId).zeros(32);
    Image block;
    // The header ends with the number of records: the summary, two contacts and the vendor record
    // make 4.
    block.u64(kTimestamp).u64(0).u32(0x30001).u32(4).bytes(records.data());
    // Checks the expected image itself first: 24 bytes of header, three records of 96 and one of
    // 72 make 384. A slip in writing it out shows here and not as a long byte difference.
    QCOMPARE(block.size(), 384);
    QCOMPARE(event.attachments().size(), 1);
    QCOMPARE(event.attachments().first(), block.data());
}

void TestMultitouchGenerators::zoomBeginStepAndEndOf10_6()
{
    MultitouchEventGenerator10_6 generator;
    const TouchMap touches{{1, contact(HXStylusMoved, 0.4, 0.5)}, {2, contact(HXStylusMoved, 0.6, 0.5)}};
    OSX_GestureData zoom;
    // 0.25 is exact in binary, so the float can be compared with the double 0.25 below.
    zoom.magnification = 0.25f;
    // The first 8 opens the gesture with event 61, the second is a step that carries the
    // magnification in field 113, and 0 closes it with event 62. So the magnification passed with
    // the first call does not appear as a step of its own.
    for (int type : {8, 8, 0})
        generator.postGestureEvent(&touches, type, 0, 0, zoom);
    const QList<QuartzEvent> posted = events();
    QCOMPARE(posted.size(), 3);
    QCOMPARE(posted[0].integerField(110), 61);
    QCOMPARE(posted[0].integerField(117), 8);
    QCOMPARE(posted[1].integerField(110), 8);
    QCOMPARE(posted[1].doubleField(113), 0.25);
    QCOMPARE(posted[2].integerField(110), 62);
    QCOMPARE(posted[2].integerField(117), 0);
    QVERIFY(!posted[2].hasField(113));
}

void TestMultitouchGenerators::rotationToZoomOf10_7()
{
    MultitouchEventGenerator10_7 generator;
    const TouchMap touches{{1, contact(HXStylusMoved, 0.4, 0.5)}, {2, contact(HXStylusMoved, 0.6, 0.5)}};
    // Five steps give five events. The two 5s begin and step the rotation, the first 8 only ends
    // it, the second 8 begins the zoom and the 0 ends that. DBL_MAX for both coordinates leaves
    // the location at its default.
    for (int type : {5, 5, 8, 8, 0})
        generator.postGestureEvent(&touches, type, DBL_MAX, DBL_MAX, OSX_GestureData());
    QList<QPair<qint64, qint64>> seen; // field 110, field 117
    for (const QuartzEvent& event : events())
        seen.append({event.integerField(110), event.hasField(117) ? event.integerField(117) : -1});
    // The switch ends the rotation; the zoom begins on the step after it.
    const QList<QPair<qint64, qint64>> expected{{61, 5}, {5, -1}, {62, 0}, {61, 8}, {62, 0}};
    QCOMPARE(seen, expected);
    QCOMPARE(events().first().location, QPointF()); // no location
}

void TestMultitouchGenerators::zoomAndScrollBracketsOf10_8_data()
{
    QTest::addColumn<QList<int>>("steps");
    QTest::addColumn<QList<int>>("types");        // field 110 of each event
    QTest::addColumn<QList<int>>("handValues");   // the hand record's word at 56
    QTest::addColumn<QList<int>>("field133");     // -1: not set
    QTest::addColumn<QList<int>>("scrollPhases"); // the scroll record's options >> 24, 0 for none
    // No entry for field 133 is -1 in these rows, so the field must be set on each event, also
    // where its value is 0.
    QTest::newRow("zoom 8, 8, 0") << QList<int>{8, 8, 0} << QList<int>{61, 8, 62} << QList<int>{260, 260, 44}
                                  << QList<int>{0, 260, 0} << QList<int>{0, 0, 0};
    // The begin event and the first step both carry phase 1, the next step 2 and the end 4. The
    // second 0 comes when the scroll is already over and posts one more scroll event, again with
    // phase 4.
    QTest::newRow("scroll 6, 6, 6, 0, 0") << QList<int>{6, 6, 6, 0, 0} << QList<int>{61, 6, 6, 62, 6}
                                          << QList<int>{260, 260, 4, 44, 44} << QList<int>{0, 260, 4, 0, 44}
                                          << QList<int>{1, 1, 2, 4, 4};
}

void TestMultitouchGenerators::zoomAndScrollBracketsOf10_8()
{
    QFETCH(QList<int>, steps);
    QFETCH(QList<int>, types);
    QFETCH(QList<int>, handValues);
    QFETCH(QList<int>, field133);
    QFETCH(QList<int>, scrollPhases);
    MultitouchEventGenerator10_8 generator;
    const TouchMap touches{{1, contact(HXStylusMoved, 0.4, 0.5)}, {2, contact(HXStylusMoved, 0.6, 0.5)}};
    OSX_GestureData data;
    data.deltaX = -0.5f;
    data.deltaY = 1.0f;
    data.magnification = 0.1f;
    // Each step gets the same deltas and magnification, so differences between the events come
    // from the generator's state and not from the data.
    for (int type : steps)
        generator.postGestureEvent(&touches, type, 1, 2, data);
    const QList<QuartzEvent> posted = events();
    QCOMPARE(posted.size(), types.size());
    for (int i = 0; i < posted.size(); ++i) {
        const QByteArray block = posted[i].attachments().first();
        QCOMPARE(int(posted[i].integerField(110)), types[i]);
        // The block starts with a 16-byte header, so word 56 of the hand record is found at byte
        // 72.
        QCOMPARE(int(phaseWordOf(block, 16 + 56)), handValues[i]);
        QCOMPARE(posted[i].hasField(133) ? int(posted[i].integerField(133)) : -1, field133[i]);
        // Records: hand 104, two contacts with velocity records (104 + 48 each), then the scroll record.
        const int scroll = 16 + 104 + 2 * (104 + 48);
        // The second word of a record is its type, and 6 is the scroll record. The offset is 16 +
        // 104 + 2 * 152 = 424, which holds only for two contacts that both have a velocity record;
        // other touches would move it.
        const bool hasScroll = phaseWordOf(block, scroll + 4) == 6;
        // The phase sits in the top byte of the options word, so 0x02000000 >> 24 gives 2.
        QCOMPARE(hasScroll ? int(phaseWordOf(block, scroll + 16) >> 24) : 0, scrollPhases[i]);
    }
    if (steps.first() == 8) {
        QCOMPARE(phaseWordOf(posted[0].attachments().first(), 16 + 44), 0x00F00002u);
        QCOMPARE(phaseWordOf(posted[2].attachments().first(), 16 + 44), 0x20000002u);
        QCOMPARE(posted[0].integerField(117), 8);
        QCOMPARE(posted[2].integerField(117), 0);
        // 0.1 is not exact in binary and the float differs from the double, so the expected value
        // has to take the same way through float.
        QCOMPARE(posted[1].doubleField(113), double(0.1f));
    } else {
        const QByteArray began = posted[1].attachments().first();
        const int scroll = 16 + 104 + 2 * (104 + 48);
        // The first step does not carry the delta itself: -0.5 becomes -1, which is -65536 in
        // fixed point.
        QCOMPARE(qint32(phaseWordOf(began, scroll + 32)), -65536); // -1: by the sign of deltaX
        QCOMPARE(posted[1].integerField(132), 1);
        QCOMPARE(posted[2].integerField(132), 2);
        // From the second step on the deltas count with a factor of 6: -0.5 gives -3 and 1.0 gives
        // 6.
        QCOMPARE(posted[2].doubleField(118), -3.0);
        QCOMPARE(posted[2].doubleField(119), 6.0);
        // The end of a scroll names the ended gesture, 6, in field 117, while the end of a zoom
        // has 0 there.
        QCOMPARE(posted[3].integerField(117), 6);
        QCOMPARE(posted[3].integerField(132), 4);
    }
}

void TestMultitouchGenerators::anEventOf10_9()
{
    MultitouchEventGenerator10_9 generator;
    // The contact that moved comes first and the one that is down second, the reverse of the 10.6
    // test, because only a moved contact is followed by a velocity record in this layout.
    const TouchMap touches{{1, contact(HXStylusMoved, 0.5, 0.25)}, {2, contact(HXStylusDown, 0.75, 0.5, 0.5)}};
    generator.postGestureEvent(&touches, 0, 10, 20, OSX_GestureData());
    QCOMPARE(events().size(), 1);
    Image records;
    // hand: options of both contacts with 2, the mean position, the mask of one moved contact
    records.u32(88).u32(11).u32(0x30003).u32(0).i32((32768 + 49152) / 2).i32((16384 + 32768) / 2).i32(0);
    // The state masks again join both contacts, 4 | 34 = 38. The mean position before them is
    // 40960 and 24576, that is 0.625 and 0.375.
    records.u32(0x00400002).u32(35).u32(1).u32(4).u32(4 | 34).zeros(40);
    // contact 1, moved, seen for the first time
    records.u32(88).u32(11).u32(0x30001).u32(0).fixed(0.5).fixed(0.25).i32(0).u32(5).u32(2).u32(4).u32(4);
    records.u32(0).u32(0).fixed(1.0).i32(0).fixed(90).u32(2);
    touching(records);
    // The velocity record follows its contact directly. Its three values are 0 because a contact
    // seen for the first time has no earlier position to measure from.
    records.u32(28).u32(9).u32(0).u8(2).zeros(3).fixed(0).fixed(0).fixed(0);
    // contact 2, down
    records.u32(88).u32(11).u32(0x30001).u32(0).fixed(0.75).fixed(0.5).i32(0).u32(6).u32(2).u32(5).u32(34);
    records.u32(0).u32(0).fixed(0.5).i32(0).fixed(90).u32(2);
    touching(records);
    // vendor
    records.u32(68).u32(1).u32(0).u8(1).zeros(3).u16(0xFF00).u16(0x1777).u32(1).u32(40).u64(kDeviceId).zeros(32);
    // 88 for the hand, 88 + 28 for the moved contact, 88 for the one that is down and 68 for the
    // vendor record make 360.
    QCOMPARE(records.size(), 360);
    Image block;
    // The header is 36 bytes here, not 24, and its last word counts 5 records, as the velocity
    // record counts as one of its own.
    block.u64(kTimestamp).u64(kTimestamp).u32(0x520).u32(1).u32(0x30003).u32(0).u32(5).bytes(records.data());
    QCOMPARE(block.size(), 396);
    QCOMPARE(events().first().attachments(), QList<QByteArray>{block.data()});
}

// The end of all gestures may be built without contacts: the hand record's mean is 0 then, not a
// division by zero.
void TestMultitouchGenerators::withoutTouchesTheHandMeanIs0()
{
    MultitouchEventGenerator10_8 generator8;
    MultitouchEventGenerator10_9 generator9;
    // An empty map, not a null pointer: the generators still get a valid address and find no
    // contact in it.
    const TouchMap none;
    generator8.postGestureEvent(&none, 23, DBL_MAX, DBL_MAX, OSX_GestureData());
    generator9.postGestureEvent(&none, 23, DBL_MAX, DBL_MAX, OSX_GestureData());
    // The dock swipe started with type 23 above is still active in both generators, so each posts
    // one more event to end it.
    generator8.endActiveGestures(&none, DBL_MAX, DBL_MAX);
    generator9.endActiveGestures(&none, DBL_MAX, DBL_MAX);
    const QList<QuartzEvent> posted = events();
    QCOMPARE(posted.size(), 4);
    // The two generators took turns, so 0 and 2 come from 10.8 and 1 and 3 from 10.9. The headers
    // differ, 16 and 36 bytes, and so does the place of the mean position in the hand record, 32
    // and 16.
    for (int i : {0, 2})
        QCOMPARE(phaseWordOf(posted[i].attachments().first(), 16 + 32), 0u);
    for (int i : {1, 3})
        QCOMPARE(phaseWordOf(posted[i].attachments().first(), 36 + 16), 0u);
    QCOMPARE(posted[2].integerField(110), 23); // the dock swipe's ended step
    QCOMPARE(posted[2].type, 30);
}

void TestMultitouchGenerators::swipeSmoothing_data()
{
    QTest::addColumn<QList<int>>("phases");
    QTest::addColumn<int>("motion");
    QTest::addColumn<bool>("natural");
    QTest::addColumn<QList<float>>("values"); // deltaX, or dockProgress for motion 3
    QTest::addColumn<float>("progress");
    QTest::addColumn<float>("releaseVelocity");
    QTest::addColumn<int>("endPhase");
    QTest::addColumn<int>("field115"); // of the last step
    QTest::addColumn<int>("field133"); // of the last step; -1 not set

    // A single step has no history, so the release velocity is 0 while the progress is already the
    // full value.
    QTest::newRow("first step") << QList<int>{1} << 1 << false << QList<float>{0.5f} << 0.5f << 0.0f << 1 << 8 << -1;
    // Ending on the third step: v = s4 - s3, the progress after the first step against 0.
    QTest::newRow("ends on the third step") << QList<int>{1, 2, 4} << 1 << false << QList<float>{0.1f, 0.2f, 0.2f}
                                            << 0.5f << 0.1f * 110 << 4 << 8 << -1;
    // The progress adds up to 0.003 and the velocity is only 0.001 * 110 = 0.11. Phase 4 went in,
    // but 8, cancelled, comes out. The row above, with 0.5 and 11, stays at 4.
    QTest::newRow("slow and short: cancelled") << QList<int>{1, 2, 4} << 1 << false
                                               << QList<float>{0.001f, 0.001f, 0.001f} << 0.003f << 0.001f * 110 << 8
                                               << 8 << -1;
    // Progress alone does not complete a swipe: at 0.5 with no speed at release, it is cancelled
    // too.
    QTest::newRow("velocity 0 against progress: cancelled") << QList<int>{1, 4} << 1 << false << QList<float>{0.5f, 0.0f}
                                                            << 0.5f << 0.0f << 8 << 8 << -1;
    // The natural direction turns the sign round. The value is also not limited to 1: 3.0 becomes
    // -3.0.
    QTest::newRow("natural direction") << QList<int>{1} << 1 << true << QList<float>{3.0f} << -3.0f << 0.0f << 1 << 8
                                       << -1;
    // Dock values count a quarter: -0.4 gives -0.1. Two such steps and a 0 in the next row give
    // -0.2, and the velocity is negative as well.
    QTest::newRow("dock value") << QList<int>{1} << 3 << false << QList<float>{-0.4f} << -0.1f << 0.0f << 1 << 32 << -1;
    QTest::newRow("dock value ends negative") << QList<int>{1, 2, 4} << 3 << false << QList<float>{-0.4f, -0.4f, 0.0f}
                                              << -0.2f << -0.1f * 110 << 4 << 8 << 36;
    // Phase 3 is none of the phases handled for a swipe: progress, velocity and end phase all stay
    // 0.
    QTest::newRow("another phase") << QList<int>{3} << 1 << false << QList<float>{0.0f} << 0.0f << 0.0f << 0 << 8 << -1;
}

void TestMultitouchGenerators::swipeSmoothing()
{
    QFETCH(QList<int>, phases);
    QFETCH(int, motion);
    QFETCH(bool, natural);
    QFETCH(QList<float>, values);
    QFETCH(float, progress);
    QFETCH(float, releaseVelocity);
    QFETCH(int, endPhase);
    QFETCH(int, field115);
    QFETCH(int, field133);
    // One smoother serves all steps of a row, because progress and velocity depend on the steps
    // before. Creating it inside the loop would make each step a first one.
    SwipeSmoother smoother;
    SwipeState state;
    EventFieldMap fields;
    for (int i = 0; i < phases.size(); ++i) {
        OSX_GestureData data;
        data.phase = phases[i];
        data.motion = motion;
        data.naturalDirection = natural;
        data.swipeDirection = 8;
        (motion == 3 ? data.dockProgress : data.deltaX) = values[i];
        // Emptied before each step, so the checks below see what the last step wrote and nothing
        // left over from an earlier one.
        fields.clear();
        state = smoother.smoothSwipeProgress(fields, data);
    }
    // QCOMPARE allows floats a small relative difference, so sums such as 0.1 + 0.2 + 0.2 need not
    // match 0.5 to the last bit.
    QCOMPARE(state.progress, progress);
    QCOMPARE(state.releaseVelocity, releaseVelocity);
    QCOMPARE(int(state.endPhase), endPhase);
    QCOMPARE(int(fields.value(115).value), field115);
    QCOMPARE(fields.contains(133) ? int(fields.value(133).value) : -1, field133);
    // The fields must repeat the returned state: the release velocity in 129 and the end phase in
    // 132. Both are checked, as events are built from the fields.
    QCOMPARE(fields.value(129).value, double(releaseVelocity));
    QCOMPARE(int(fields.value(132).value), endPhase);
}

void TestMultitouchGenerators::scrollPlusScaleOf10_10()
{
    MultitouchEventGenerator10_10 generator;
    const TouchMap touches{{1, contact(HXStylusMoved, 0.4, 0.5)}, {2, contact(HXStylusMoved, 0.6, 0.5)}};
    OSX_GestureData data;
    // The repeated scroll takes its phase from here, so 2 reappears as 0x02000000 in both records
    // and in the header of the expected block.
    data.phase = 2;
    data.magnification = 0.5f;
    // The build call returns the events without a need to look at the recorder. The first two
    // results are dropped; the calls are there to bring the generator into the state in which a
    // scroll has just ended.
    generator.buildGestureEvents(touches, 6, DBL_MAX, DBL_MAX, data);
    generator.buildGestureEvents(touches, 62, DBL_MAX, DBL_MAX, data); // the scroll ends: it is repeated next
    const QList<QuartzEvent> built = generator.buildGestureEvents(touches, 8, DBL_MAX, DBL_MAX, data);
    // The repeated scroll and the zoom share one event with two records; they are not sent one
    // after the other.
    QCOMPARE(built.size(), 1);
    Image expected;
    // The repeated scroll step takes the data's phase: changed, with the deltas (0 here).
    expected.u64(kTimestamp).u32(0x520).u32(1).u32(0x02000000).u32(0).u32(2);
    expected.u32(28).u32(6).u32(0x02000000).u8(1).zeros(3).fixed(0).fixed(0).i32(0);
    expected.u32(28).u32(7).u32(0x02000000).u8(1).zeros(3).zeros(8).fixed(0.5);
    QCOMPARE(built.first().attachments(), QList<QByteArray>{expected.data()});
    QCOMPARE(built.first().integerField(133), 44);
    // The length word in front of the block: 28 + 28 + 28.
    QCOMPARE(expected.size(), 84);
}

void TestMultitouchGenerators::zoomAndRotationRunTogetherOf10_10()
{
    MultitouchEventGenerator10_10 generator;
    const TouchMap touches{{1, contact(HXStylusMoved, 0.4, 0.5)}, {2, contact(HXStylusMoved, 0.6, 0.5)}};
    OSX_GestureData data;
    data.magnification = 0.5f;
    // The data is in radians, the record in degrees: a quarter turn must come out as 90 * 65536 in
    // fixed point.
    data.rotation = float(M_PI / 2);
    generator.postGestureEvent(&touches, 8, DBL_MAX, DBL_MAX, data);
    generator.postGestureEvent(&touches, 5, DBL_MAX, DBL_MAX, data);
    generator.postGestureEvent(&touches, 23, DBL_MAX, DBL_MAX, data);
    QList<int> types;
    for (const QuartzEvent& event : events())
        types.append(int(event.integerField(110)));
    // No end between zoom and rotation; the dock swipe ends both first.
    QCOMPARE(types.mid(0, 2), (QList<int>{8, 5}));
    // Five events from three calls: the zoom and the rotation, one end for each of them, and the
    // dock swipe last.
    QCOMPARE(types.size(), 5);
    QCOMPARE(types.last(), 23);
    QCOMPARE(events().last().type, 30);
    const QByteArray rotation = events()[1].attachments().first();
    // The block header has 28 bytes in this layout. The record's type is its second word, and the
    // rotation lies at byte 24 of the record.
    QCOMPARE(phaseWordOf(rotation, 28 + 4), 5u);
    QCOMPARE(qint32(phaseWordOf(rotation, 28 + 24)), qint32(90.0 * 65536));
    // The ended zoom has to leave the active set, or it would be ended a second time with the next
    // gesture.
    QVERIFY(generator.activeGestureTypes().contains(23));
    QVERIFY(!generator.activeGestureTypes().contains(8));
}

void TestMultitouchGenerators::forceStagesOf10_10()
{
    MultitouchEventGenerator10_10 generator;
    OSX_GestureData data;
    data.forceClick = true;
    data.forceClickPressure = 0.5f;
    data.forceClickState = 2;
    // Each entry is a contact pressure, then the expected stage and the expected value within it.
    // With 0.5 as the click pressure, 0.25 is stage 1 and 0.75 is stage 2. Falling back to 0.25
    // gives stage 1 again, but with 1.0 and not 0.4, so the result depends on the step before and
    // one generator must see all three.
    const QList<QPair<double, QPair<int, double>>> steps{{0.25, {1, 0.4}}, {0.75, {2, 0.4}}, {0.25, {1, 1.0}}};
    for (const auto& step : steps) {
        const TouchMap touches{{1, contact(HXStylusMoved, 0.5, 0.5, step.first)}};
        const QList<QuartzEvent> built = generator.buildGestureEvents(touches, 0, DBL_MAX, DBL_MAX, data);
        QCOMPARE(built.size(), 2); // the combined event first, then the force event
        const QByteArray force = built.last().attachments().first();
        QCOMPARE(phaseWordOf(force, 28 + 4), 32u);
        QCOMPARE(int(phaseWordOf(force, 28 + 24)), step.second.first);
        QCOMPARE(qint32(phaseWordOf(force, 28 + 28)), qint32(step.second.second * 65536));
        QCOMPARE(built.last().integerField(143), step.second.first);
        QCOMPARE(built.last().integerField(132), 2);
        // Both events carry the same force record. The first 28 bytes are left out, so the
        // comparison covers the records and not the block headers.
        QCOMPARE(built.first().attachments().first().mid(28), force.mid(28));
    }
}

void TestMultitouchGenerators::scrollWheelPhases()
{
    MultitouchEventGenerator10_12 generator;
    // The first two arguments are x and y, but the fields are the other way round: y = -4 is in
    // field 11 and x = 3 in field 12.
    generator.postScrollEvent(3, -4, 1, false, false, 0.5, -2.0, DBL_MAX, DBL_MAX);
    generator.postScrollEvent(0, 0, 4, false, true, 0, 0, DBL_MAX, DBL_MAX); // the finger end momentum follows
    // The same phase value 1 is now meant for momentum. It goes to field 123 and leaves field 99
    // at 0; for finger events it is the reverse.
    generator.postScrollEvent(1, 1, 1, true, false, 10, 10, DBL_MAX, DBL_MAX);
    const QList<QuartzEvent> posted = events();
    QCOMPARE(posted.size(), 3);
    QCOMPARE(posted[0].type, 22);
    QCOMPARE(posted[0].integerField(11), -4);
    QCOMPARE(posted[0].integerField(12), 3);
    // Of the precise deltas 0.5 and -2.0 the second is larger in size, so its sign decides.
    QCOMPARE(posted[0].integerField(96), -1); // the larger precise delta's sign
    QCOMPARE(posted[0].integerField(97), 0);
    QCOMPARE(posted[0].integerField(99), 1);
    QCOMPARE(posted[0].flags, quint64(0x100));
    QCOMPARE(posted[1].integerField(99), 4); // the stop event
    QCOMPARE(posted[1].integerField(123), 0);
    QCOMPARE(posted[2].integerField(99), 0);
    QCOMPARE(posted[2].integerField(123), 1);
    // 10 * 0.12 * 65536 = 78643.2, cut to 78643. The inner cast does the cutting, as for the other
    // fixed-point values.
    QCOMPARE(posted[2].integerField(93), qint64(qint32(10 * 0.12 * 65536)));
}

// No window system is needed, since the recorder takes the events in place of the session.
QTEST_GUILESS_MAIN(TestMultitouchGenerators)
#include "tst_multitouchgenerators.moc"
