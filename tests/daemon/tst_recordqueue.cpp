// A client's record queue against a plain deque driven through the same steps: pushes that wrap
// the ring and make it grow with its oldest records in the middle, drops from the front, takes
// that cross the ring's end or ask for more than it holds, a backlog past the ring's most that
// still loses nothing, a burst whose ring is let go, and backlogs cut to their newest records
// (a client that has gone).

#include "vorn/recordqueue.h"

#include <QtTest>

#include <cstring>
#include <deque>
#include <random>

namespace {
_PointerEvent recordOf(quint64 n)
{
    _PointerEvent record;
    std::memset(&record, 0, sizeof record);
    record.type = n;
    return record;
}

QList<quint64> typesOf(const std::vector<_PointerEvent>& records)
{
    QList<quint64> types;
    for (const _PointerEvent& record : records)
        types << record.type;
    return types;
}
}

class TestRecordQueue : public QObject
{
    Q_OBJECT
private slots:
    void keepsTheOrderOfAPlainQueue();
};

void TestRecordQueue::keepsTheOrderOfAPlainQueue()
{
    RecordQueue queue(50000);
    std::deque<quint64> model;
    std::mt19937 random(7);
    quint64 next = 1;
    std::vector<_PointerEvent> taken;
    // Bursts of growing size, so that the ring grows and is let go again.
    for (int round = 0; round < 400; ++round) {
        const int pushes = int(random() % (round < 300 ? 200 : 20000));
        for (int i = 0; i < pushes; ++i) {
            queue.push_back(recordOf(next));
            model.push_back(next++);
        }
        if (random() % 4 == 0) {
            queue.pop_front();
            if (!model.empty())
                model.pop_front();
        }
        if (random() % 10 == 0) {
            const size_t kept = random() % 2000;
            const size_t before = model.size();
            while (model.size() > kept)
                model.pop_front();
            QCOMPARE(queue.keepNewest(kept), before - model.size());
        }
        const size_t count = random() % 3 == 0 ? model.size() + 5 : random() % 300;
        queue.take(count, taken);
        QList<quint64> expected;
        for (size_t i = 0; i < count && !model.empty(); ++i) {
            expected << model.front();
            model.pop_front();
        }
        QCOMPARE(typesOf(taken), expected);
        QCOMPARE(queue.size(), model.size());
        QCOMPARE(queue.empty(), model.empty());
    }
    queue.take(model.size(), taken);
    QCOMPARE(taken.size(), model.size());
    QVERIFY(queue.empty());
    queue.pop_front(); // of an empty queue: nothing
    queue.take(3, taken);
    QVERIFY(taken.empty());
}

QTEST_APPLESS_MAIN(TestRecordQueue)
#include "tst_recordqueue.moc"
