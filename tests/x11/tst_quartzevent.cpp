// The Quartz event stand-in's serialised form: what an event writes it reads back, and what a
// caller appends after cutting the trailer (gesture blocks, field items) joins the event.

#include "platform/quartzevent.h"

#include <QtEndian>
#include <QtTest>

#include <cstring>

namespace {
QuartzEvent sample()
{
    QuartzEvent event(QuartzEvent::LeftMouseDragged, QPointF(12.5, -3.25));
    event.flags = 0x100100;
    event.timestamp = 0x0102030405060708ull;
    event.setIntegerField(QuartzEvent::EventSourceUserData, qint64(0xACB0000100000003ull));
    event.setIntegerField(QuartzEvent::MouseEventClickState, 2);
    event.setDoubleField(QuartzEvent::MouseEventPressure, 0.75);
    return event;
}

// A field item as the gesture generators append them.
QByteArray item(quint8 kind, quint8 field, quint32 value)
{
    QByteArray bytes("\x00\x01", 2);
    bytes.append(char(kind));
    bytes.append(char(field));
    char big[4];
    qToBigEndian(value, big);
    bytes.append(big, 4);
    return bytes;
}

QByteArray block(const QByteArray& payload)
{
    char length[2];
    qToBigEndian(quint16(payload.size()), length);
    return QByteArray(length, 2) + QByteArray("\x10\x6D", 2) + payload;
}

quint32 floatBits(float value)
{
    quint32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
}

class TestQuartzEvent : public QObject
{
    Q_OBJECT
private slots:
    void roundTrips();
    void readsWhatIsAppendedAfterTheTrailer();
    void refusesOtherBytes_data();
    void refusesOtherBytes();
};

void TestQuartzEvent::roundTrips()
{
    const QuartzEvent event = sample();
    const QByteArray data = event.data();
    QuartzEvent back;
    QVERIFY(QuartzEvent::fromData(data, &back));
    QCOMPARE(back, event);
    QCOMPARE(back.integerField(QuartzEvent::EventSourceUserData), qint64(0xACB0000100000003ull));
    // Fields read in the other type convert; one never set reads 0.
    QCOMPARE(back.doubleField(QuartzEvent::MouseEventClickState), 2.0);
    QCOMPARE(back.integerField(QuartzEvent::MouseEventPressure), qint64(0));
    QCOMPARE(back.integerField(99), qint64(0));
    QVERIFY(!back.hasField(99));
    // Without its trailer it reads the same.
    QVERIFY(QuartzEvent::fromData(data.left(data.size() - QuartzEvent::kTrailerSize), &back));
    QCOMPARE(back, event);
}

void TestQuartzEvent::readsWhatIsAppendedAfterTheTrailer()
{
    QByteArray data = QuartzEvent(QuartzEvent::Gesture, QPointF(100, 200)).data();
    data.chop(QuartzEvent::kTrailerSize);
    const QByteArray records(384 - 4, 'r');
    data += block(records);
    data += item(0x40, 110, 8);
    data += item(0xC0, 113, floatBits(0.5f));
    data += item(0x40, 117, quint32(-1));
    QuartzEvent event;
    QVERIFY(QuartzEvent::fromData(data, &event));
    QCOMPARE(event.type, int(QuartzEvent::Gesture));
    QCOMPARE(event.location, QPointF(100, 200));
    QCOMPARE(event.attachments(), QList<QByteArray>{records});
    QCOMPARE(event.integerField(110), qint64(8));
    QCOMPARE(event.doubleField(113), 0.5);
    QCOMPARE(event.integerField(117), qint64(-1)); // 32-bit items are signed
    // Its own serialised form keeps all of it.
    QuartzEvent again;
    QVERIFY(QuartzEvent::fromData(event.data(), &again));
    QCOMPARE(again, event);
}

void TestQuartzEvent::refusesOtherBytes_data()
{
    QTest::addColumn<QByteArray>("data");
    const QByteArray whole = sample().data();
    const QByteArray cut = whole.left(whole.size() - QuartzEvent::kTrailerSize);
    QTest::newRow("nothing") << QByteArray();
    QTest::newRow("a head cut short") << whole.left(20);
    QTest::newRow("another head") << QByteArray("XXXX") + whole.mid(4);
    QTest::newRow("an item cut short") << cut + item(0x40, 110, 1).left(6);
    QTest::newRow("an unknown item kind") << cut + item(0x22, 110, 1);
    QTest::newRow("a block longer than what follows") << cut + block(QByteArray(10, 'x')).left(8);
    QByteArray moved = whole;
    moved[moved.size() - 9] = char(moved.at(moved.size() - 9) + 1); // the low byte of the trailer's length
    QTest::newRow("a trailer that names another length") << moved;
}

void TestQuartzEvent::refusesOtherBytes()
{
    QFETCH(QByteArray, data);
    QuartzEvent event(QuartzEvent::MouseMoved, QPointF(1, 1));
    QVERIFY(!QuartzEvent::fromData(data, &event));
    QCOMPARE(event.type, int(QuartzEvent::MouseMoved)); // left as it was
}

QTEST_APPLESS_MAIN(TestQuartzEvent)
#include "tst_quartzevent.moc"
