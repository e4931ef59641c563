// The gesture records waiting for a driver link that is behind: an update merges into the unsent
// update of the same gesture on the same device, losing none of its steps; begins, ends and taps
// are never merged or dropped, and the order of each device's records stays.

#include "vorn-gestures/input/gesturerecordqueue.h"

#include <QtTest>

namespace {
using Entry = GestureRecordQueue::Entry;

// "<device>:<type>:<state>" a record; a scale step of 1 in each update, so that a merged update
// shows how many it holds.
Entry entry(const QString& text)
{
    const QStringList fields = text.split(':');
    Entry made;
    made.device = static_cast<unsigned char>(fields.at(0).toInt());
    made.type = fields.at(1).toInt();
    made.state = fields.at(2).toInt();
    made.data.scaleDelta = made.state == HXGestureStateChanged ? 1 : 0;
    return made;
}

// The waiting records, each as its text with the steps it holds after a slash.
QStringList drain(GestureRecordQueue& queue)
{
    QStringList texts;
    Entry taken;
    while (queue.takeFirst(taken)) {
        QString text = QStringLiteral("%1:%2:%3").arg(taken.device).arg(taken.type).arg(taken.state);
        if (taken.state == HXGestureStateChanged)
            text += QStringLiteral("/%1").arg(taken.data.scaleDelta);
        texts << text;
    }
    return texts;
}
} // namespace

class TestGestureRecordQueue : public QObject
{
    Q_OBJECT
private slots:
    void merging_data();
    void merging();
    void aFullQueueDropsOnlyUpdates();
};

void TestGestureRecordQueue::merging_data()
{
    QTest::addColumn<QStringList>("pushed");
    QTest::addColumn<QStringList>("waiting");
    // Drag is 6, pinch 1, tap 7; began 1, changed 2, ended 3, recognised 4.
    QTest::newRow("a drag's updates become one")
        << QStringList{"0:6:1", "0:6:2", "0:6:2", "0:6:2", "0:6:3"} << QStringList{"0:6:1", "0:6:2/3", "0:6:3"};
    QTest::newRow("an update after an end stays after it")
        << QStringList{"0:6:2", "0:6:3", "0:6:2"} << QStringList{"0:6:2/1", "0:6:3", "0:6:2/1"};
    QTest::newRow("each device merges into its own")
        << QStringList{"1:6:2", "2:6:2", "1:6:2", "2:6:2", "1:6:2"} << QStringList{"1:6:2/3", "2:6:2/2"};
    QTest::newRow("another gesture of the device does not merge")
        << QStringList{"0:6:2", "0:1:2", "0:6:2"} << QStringList{"0:6:2/1", "0:1:2/1", "0:6:2/1"};
    QTest::newRow("taps are each kept") << QStringList{"0:7:4", "0:7:4"} << QStringList{"0:7:4", "0:7:4"};
}

void TestGestureRecordQueue::merging()
{
    QFETCH(QStringList, pushed);
    QFETCH(QStringList, waiting);
    GestureRecordQueue queue;
    QList<bool> wakes;
    for (const QString& text : pushed)
        wakes << queue.push(entry(text));
    // Only the first record finds the queue empty and wakes the poster.
    QCOMPARE(wakes.count(true), 1);
    QVERIFY(wakes.first());
    QCOMPARE(drain(queue), waiting);
    QVERIFY(queue.push(entry("0:6:2")));
}

void TestGestureRecordQueue::aFullQueueDropsOnlyUpdates()
{
    GestureRecordQueue queue;
    const int most = int(GestureRecordQueue::kMostWaiting);
    // Updates of two gestures in turn merge nowhere: the oldest give way, their steps folded into
    // the next update of the same gesture.
    for (int i = 0; i < 4 * most; ++i)
        queue.push(entry(i % 2 ? "0:6:2" : "0:1:2"));
    QCOMPARE(int(queue.size()), most);
    double steps = 0;
    for (const QString& text : drain(queue))
        steps += text.section('/', 1).toDouble();
    QCOMPARE(steps, double(4 * most));
    // Taps are never dropped, past the bound too.
    for (int i = 0; i < 2 * most; ++i)
        queue.push(entry("0:7:4"));
    QCOMPARE(int(queue.size()), 2 * most);
}

QTEST_GUILESS_MAIN(TestGestureRecordQueue)
#include "tst_gesturerecordqueue.moc"
