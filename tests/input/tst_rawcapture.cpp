// The raw capture file of the data source: packets posted to the singleton from any thread are
// written on the primary thread as "%2.2X " lines under "-- from" headings, with "[pause]"
// after a silence, before they are decoded.

#include "inputtest.h"

#include "vorn/datasource.h"

#include "evk/evkcommon/evkerror.h"

#include <QTemporaryDir>
#include <QtTest>

#include <thread>

namespace {
void Post(const QString& bindKey, const QString& location, const QByteArray& packet)
{
    QCoreApplication::postEvent(DataSource::theInstance,
                                new DataEvent(QStringLiteral("1"), bindKey, location, packet.constData(), packet.size(), 0, 0x81));
}

void Deliver()
{
    QCoreApplication::sendPostedEvents(DataSource::theInstance, DataEvent::kType);
}

QString ErrorOf(const std::function<void()>& step)
{
    try {
        step();
    } catch (const EVKError& error) {
        return QString(error);
    }
    return QString();
}
}

class TestRawCapture : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void format();
    void pauseAfterSilence();
    void headingAcrossCaptures();
    void packetsFromOtherThreads();
    void startAndEndErrors();

private:
    QString path(const char* name) const { return theDir.filePath(QLatin1String(name)); }
    QTemporaryDir theDir;
};

void TestRawCapture::initTestCase()
{
    inputtest::initDatabase();
    DataSource::Factory();
    QVERIFY(DataSource::theInstance);
    QCOMPARE(DataSource::theRawCapture.pauseAfterMs, 500);
}

void TestRawCapture::cleanup()
{
    DataSource::RecordRawEnd();
    DataSource::theRawCapture.pauseAfterMs = 500;
}

void TestRawCapture::format()
{
    DataSource::RecordRawStart(path("format.txt"));
    Post(QStringLiteral("eef:7224.SN1.bus:1."), QStringLiteral("bus:0001-port:0002"), QByteArray::fromHex("020AFF"));
    Post(QStringLiteral("eef:7224.SN1.bus:1."), QStringLiteral("bus:0001-port:0002"), QByteArray());
    Post(QStringLiteral("/dev/ttyS0"), QString(), QByteArray::fromHex("80"));
    Post(QStringLiteral("virtual"), QStringLiteral("api"), QByteArray(100, char(0xA5)));
    Deliver();
    DataSource::RecordRawEnd();

    const QByteArray expected = "-- from eef:7224 Location bus:0001-port:0002\n"
                                "02 0A FF \n"
                                "\n"
                                "-- from /dev/ttyS0 Location \n"
                                "80 \n"
                                "-- from virtual Location api\n"
                                + QByteArray(100, 'x').replace("x", "A5 ") + "\n";
    QCOMPARE(TestFramework::readFile(path("format.txt")), expected);
}

void TestRawCapture::pauseAfterSilence()
{
    DataSource::theRawCapture.pauseAfterMs = 40;
    DataSource::RecordRawStart(path("pause.txt"));
    Post(QStringLiteral("a.b"), QStringLiteral("l"), QByteArray::fromHex("01"));
    Post(QStringLiteral("a.b"), QStringLiteral("l"), QByteArray::fromHex("02"));
    Deliver();
    QTest::qSleep(60);
    Post(QStringLiteral("a.b"), QStringLiteral("l"), QByteArray::fromHex("03"));
    Deliver();
    // After a silence a new source only gets its heading: the heading restarts the clock.
    QTest::qSleep(60);
    Post(QStringLiteral("c.d"), QStringLiteral("l"), QByteArray::fromHex("04"));
    Deliver();
    DataSource::RecordRawEnd();
    QCOMPARE(TestFramework::readFile(path("pause.txt")),
             QByteArray("-- from a Location l\n01 \n02 \n[pause]\n03 \n-- from c Location l\n04 \n"));
}

void TestRawCapture::headingAcrossCaptures()
{
    DataSource::RecordRawStart(path("first.txt"));
    Post(QStringLiteral("k.1"), QStringLiteral("l"), QByteArray::fromHex("01"));
    Deliver();
    DataSource::RecordRawEnd();
    // A new capture straight after: the same source continues without a heading.
    DataSource::RecordRawStart(path("second.txt"));
    Post(QStringLiteral("k.1"), QStringLiteral("l"), QByteArray::fromHex("02"));
    Deliver();
    DataSource::RecordRawEnd();
    QCOMPARE(TestFramework::readFile(path("second.txt")), QByteArray("02 \n"));

    // A packet while no capture runs: the next capture begins with a heading.
    Post(QStringLiteral("k.1"), QStringLiteral("l"), QByteArray::fromHex("03"));
    Deliver();
    DataSource::RecordRawStart(path("third.txt"));
    Post(QStringLiteral("k.1"), QStringLiteral("l"), QByteArray::fromHex("04"));
    Deliver();
    DataSource::RecordRawEnd();
    QCOMPARE(TestFramework::readFile(path("third.txt")), QByteArray("-- from k Location l\n04 \n"));
}

// Transports post from their own threads; a client's disconnect may end the capture from
// another thread too. Both land on the primary thread, in order.
void TestRawCapture::packetsFromOtherThreads()
{
    DataSource::RecordRawStart(path("threads.txt"));
    std::thread reader([] {
        for (int i = 0; i < 100; ++i)
            Post(QStringLiteral("t.1"), QStringLiteral("l"), QByteArray(1, char(i)));
        DataSource::RecordRawEnd();
    });
    reader.join();
    QVERIFY(DataSource::theRawCapture.IsRunning());
    QCoreApplication::processEvents();
    QVERIFY(!DataSource::theRawCapture.IsRunning());
    const QList<QByteArray> lines = TestFramework::readFile(path("threads.txt")).split('\n');
    QCOMPARE(lines.size(), 102); // the heading, 100 packets, nothing after the last line end
    QCOMPARE(lines.at(100), QByteArray("63 "));
}

void TestRawCapture::startAndEndErrors()
{
    DataSource::RecordRawEnd(); // nothing runs: nothing happens
    DataSource::RecordRawStart(path("running.txt"));
    QCOMPARE(ErrorOf([&] { DataSource::RecordRawStart(path("other.txt")); }), QStringLiteral("Already recording"));
    QVERIFY(!QFile::exists(path("other.txt")));
    Post(QStringLiteral("r.1"), QStringLiteral("l"), QByteArray::fromHex("07"));
    Deliver();
    DataSource::RecordRawEnd();
    QCOMPARE(TestFramework::readFile(path("running.txt")), QByteArray("-- from r Location l\n07 \n"));

    const QString missing = path("no/such/folder/raw.txt");
    QCOMPARE(ErrorOf([&] { DataSource::RecordRawStart(missing); }), QStringLiteral("Unable to open log file ") + missing);
    QVERIFY(!DataSource::theRawCapture.IsRunning());

    // An existing file is replaced.
    TestFramework::writeFile(path("old.txt"), "old contents\n");
    DataSource::RecordRawStart(path("old.txt"));
    DataSource::RecordRawEnd();
    QCOMPARE(TestFramework::readFile(path("old.txt")), QByteArray());
}

QTEST_GUILESS_MAIN(TestRawCapture)
#include "tst_rawcapture.moc"
