// The serial transport: a pty pair stands in for the controller's line (the test's serial-line
// policy counts its slaves as lines). The start-up macro's bytes must arrive on the other end,
// bytes written there must become the device's touches, a change of the port settings must
// replace the thread, a malformed macro must never stop the thread, and a port that is no
// serial line must not even be opened.

#include "../input/inputtest.h"
#include "openfiles.h"
#include "ptypair.h"

#include "vorn/connection.h"
#include "vorn/datasource.h"
#include "vorn/datasourceoutput.h"
#include "vorn/rs232thread.h"
#include "vorn/settings.h"
#include "vorn/usb/usbdatasource.h"

#include <QFile>
#include <QScopeGuard>
#include <QtTest>

#include <memory>

using inputtest::logged;

namespace {
// "x,y:status" for every contact report the connection receives.
class Receiver : public QObject
{
public:
    explicit Receiver(Connection* connection)
    {
        connect(connection, &Connection::sigTouchReport, this, [this](const DataEvent& event) {
            reports << QStringLiteral("%1,%2:%3").arg(event.rawX).arg(event.rawY).arg(event.contactStatus);
            locations << event.location;
        });
    }
    QStringList reports;
    QStringList locations;
};

std::map<QString, QString> LineSettings(const QString& port, const QString& macro)
{
    return {{QStringLiteral("rs232.port"), port},       {QStringLiteral("rs232.baudrate"), QStringLiteral("9600")},
            {QStringLiteral("rs232.databits"), QStringLiteral("8")}, {QStringLiteral("rs232.parity"), QStringLiteral("0")},
            {QStringLiteral("rs232.stopbits"), QStringLiteral("1")}, {QStringLiteral("rs232.macro"), macro}};
}

// A serial thread of its own on a port, started the way its connection starts it.
struct RunningThread
{
    RunningThread(const QString& port, const QString& macro)
        : thread(new RS232Thread(LineSettings(port, macro), QStringLiteral("0")))
    {
        // Queued to this thread: the signal comes from the serial thread.
        QObject::connect(thread.get(), &RS232Thread::sigConnected, &context, [this](bool up) { connected << up; });
        thread->start();
        while (!thread->readyFlag)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ~RunningThread()
    {
        emit thread->sigTerminate();
        thread->wait();
    }
    QObject context;
    std::unique_ptr<RS232Thread> thread;
    QList<bool> connected;
};

void SetDeviceSetting(const QString& id, const QString& name, const QString& value)
{
    execute(QStringLiteral("delete from vorn_setting where id_vorn_connection = %1 and name = '%2'").arg(id, name));
    execute(QStringLiteral("insert into vorn_setting (name, value, id_vorn_connection, is_connection_specific) "
                           "values ('%1', %2, %3, 1)")
                .arg(name, EVKSql::Quote(value), id));
}
}

class TestSerialTransport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void startupMacroReachesTheLine();
    void bytesBecomeTouches();
    void portSettingsChangeReplacesTheThread();
    void macroGrammar_data();
    void macroGrammar();
    void portsThatAreNoSerialLine_data();
    void portsThatAreNoSerialLine();
    void serialLinesOfTheSystem();

private:
    PtySerialLines theLines;
    PtyPair theLine;
    QString theDevice;
    Connection* theConnection = nullptr;
};

void TestSerialTransport::initTestCase()
{
    inputtest::initDatabase();
    inputtest::startLog();
    QVERIFY(theLine.isValid());
    theLines.add(theLine);

    // A serial controller with three-byte packets: sync and tip in byte 0, then x and y.
    const QString controller = inputtest::newControllerId();
    inputtest::setControllerSettings(controller, {"port_type=serial", "hid.is_hid=0", "legacy.packet_length=3",
                                                  "legacy.1mask=80", "legacy.xshift=FF 18", "legacy.yshift=FF FF 18",
                                                  "legacy.tipshift=18", "legacy.tipmask=40", "rs232.baudrate=9600",
                                                  "rs232.databits=8", "rs232.parity=0", "rs232.stopbits=1"});
    execute(QStringLiteral("insert into vorn_connection (id_vorn_controller, connection_key) values (%1, '')").arg(controller));
    theDevice = inputtest::scalar(QStringLiteral("select max(id) as id from vorn_connection"), QStringLiteral("id"));
    SetDeviceSetting(theDevice, QStringLiteral("rs232.port"), theLine.slavePath());
    SetDeviceSetting(theDevice, QStringLiteral("rs232.macro"), QStringLiteral("[dtr 0]\n// wakes it up\n0241[wait 20]\n0D0A"));

    // The data source registers the serial devices once its event loop runs.
    DataSource::theInstance = new USBDataSource(std::make_unique<DataSourceOutput>());
    QTRY_VERIFY(Connection::Registered(theLine.slavePath()));
    theConnection = Connection::Registered(theLine.slavePath());
}

void TestSerialTransport::cleanupTestCase()
{
    delete theConnection;
}

void TestSerialTransport::startupMacroReachesTheLine()
{
    QCOMPARE(theLine.read(4).toHex(), QByteArray("02410d0a"));
    QCOMPARE(theConnection->ConnectionId(), theDevice);
    QTRY_VERIFY(theConnection->TransportConnected());
    QVERIFY(logged(QStringLiteral("Setting DTR 0")));
    QVERIFY(logged(QStringLiteral("Waiting for 20 ms")));
}

void TestSerialTransport::bytesBecomeTouches()
{
    Receiver receiver(theConnection);
    // One packet and a half, then the rest: the decoder frames the stream.
    const QByteArray stream = QByteArray::fromHex("C00A14" "800B15" "C00C16");
    QVERIFY(theLine.write(stream.left(4)));
    QTRY_COMPARE(receiver.reports.size(), 1);
    QVERIFY(theLine.write(stream.mid(4)));
    QTRY_COMPARE(receiver.reports, (QStringList{"10,20:1", "11,21:0", "12,22:1"}));
    QCOMPARE(receiver.locations, (QStringList{QString(), QString(), QString()}));

    // And the other way: bytes for the device are written as they are.
    emit theConnection->sigSendRS232(QByteArray::fromHex("55aa"), 500);
    QCOMPARE(theLine.read(2).toHex(), QByteArray("55aa"));
}

void TestSerialTransport::portSettingsChangeReplacesTheThread()
{
    // Only the line settings of the start: the thread stays, nothing is sent again.
    SetDeviceSetting(theDevice, QStringLiteral("rs232.init_dtr"), QStringLiteral("0"));
    theMakeStale = true;
    QTest::qWait(1300);
    QCOMPARE(theLine.drain(100), QByteArray());

    // A new macro: a new thread, which sends it.
    SetDeviceSetting(theDevice, QStringLiteral("rs232.macro"), QStringLiteral("7e"));
    theMakeStale = true;
    QByteArray got;
    QTRY_VERIFY_WITH_TIMEOUT((got += theLine.drain(50), got.size() > 0), 3000);
    QCOMPARE(got.toHex(), QByteArray("7e"));
    QTRY_VERIFY(theConnection->TransportConnected());
}

void TestSerialTransport::macroGrammar_data()
{
    QTest::addColumn<QString>("macro");
    QTest::addColumn<QByteArray>("sent");
    QTest::newRow("pairs without separators") << "0241" << QByteArray::fromHex("0241");
    QTest::newRow("blanks and lines between") << "02 41\r\n0d" << QByteArray::fromHex("02410d");
    QTest::newRow("a comment line") << "// 99\n02" << QByteArray::fromHex("02");
    QTest::newRow("ends in a comment") << "02// 99" << QByteArray::fromHex("02");
    QTest::newRow("a lone last digit") << "020" << QByteArray::fromHex("02");
    QTest::newRow("a bracket never closed") << "02[wait 10 03" << QByteArray::fromHex("02");
    QTest::newRow("empty brackets") << "[]02[  ]03" << QByteArray::fromHex("0203");
    QTest::newRow("unknown command") << "[beep 3]02" << QByteArray::fromHex("02");
    QTest::newRow("not hexadecimal") << "zz02" << QByteArray::fromHex("0002");
    QTest::newRow("line commands") << "[DTR 1][rts 0][wait 5]0a" << QByteArray::fromHex("0a");
}

void TestSerialTransport::macroGrammar()
{
    QFETCH(QString, macro);
    QFETCH(QByteArray, sent);
    PtyPair line;
    theLines.add(line);
    const auto forget = qScopeGuard([&] { theLines.remove(line); });
    RunningThread serial(line.slavePath(), macro);
    // The thread still serves its port: what it is given next follows the macro's bytes, so
    // waiting for it shows every byte the macro sent and nothing more.
    QMetaObject::invokeMethod(serial.thread.get(), "OnSendRS232", Q_ARG(QByteArray, QByteArray("ok")), Q_ARG(int, 0));
    QCOMPARE(line.read(sent.size() + 2).toHex(), (sent + "ok").toHex());
    QTRY_COMPARE(serial.connected, QList<bool>{true});
}

void TestSerialTransport::portsThatAreNoSerialLine_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a pseudo-terminal") << "pty" << "not a serial line";
    QTest::newRow("a link to a pseudo-terminal") << "link" << "not a serial line";
    QTest::newRow("the controlling terminal") << "/dev/tty" << "not a serial line";
    QTest::newRow("the console") << "/dev/console" << "not a serial line";
    QTest::newRow("another character device") << "/dev/null" << "not a serial line";
    QTest::newRow("a regular file") << "file" << "not a character device";
    QTest::newRow("a folder") << "folder" << "not a character device";
    QTest::newRow("nothing there") << "missing" << "no such file";
    QTest::newRow("no name") << "" << "no port named";
}

// A client names the port: what is no serial line is refused with one line and never opened,
// and the thread goes on without a port.
void TestSerialTransport::portsThatAreNoSerialLine()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    PtyPair other; // no line in this test's policy
    const QString file = TestFramework::root() + QStringLiteral("/regular");
    QVERIFY(TestFramework::writeFile(file, "not a line"));
    const QString link = TestFramework::root() + QStringLiteral("/ttylink");
    QFile::remove(link);
    QVERIFY(QFile::link(other.slavePath(), link));
    const QMap<QString, QString> paths{{"pty", other.slavePath()}, {"link", link}, {"file", file},
                                       {"folder", TestFramework::root()},
                                       {"missing", TestFramework::root() + QStringLiteral("/no-such-tty")}};
    const QString port = paths.value(kind, kind);

    inputtest::startLog();
    const int open = OpenCount(port);
    {
        RunningThread serial(port, QStringLiteral("02"));
        QVERIFY(serial.connected.isEmpty());
        QCOMPARE(OpenCount(port), open);
        // Writes for the missing port are lost, not fatal.
        QMetaObject::invokeMethod(serial.thread.get(), "OnSendRS232", Q_ARG(QByteArray, QByteArray("x")), Q_ARG(int, 0));
        QVERIFY(serial.thread->isRunning());
    }
    QCOMPARE(logged(QStringLiteral("Refusing serial port ") + port + QStringLiteral(": ") + reason), 1);
    QCOMPARE(logged(QStringLiteral("Refusing serial port")), 1);
    QVERIFY(other.drain(50).isEmpty());
}

// The system's own policy, without the test's: a UART of the machine passes, its pty does not.
void TestSerialTransport::serialLinesOfTheSystem()
{
    const SerialLines system;
    QString refusal;
    const SerialLines::Line pty = SerialLines::Find(theLine.slavePath(), refusal);
    QVERIFY(pty.IsValid()); // through the test's policy
    QVERIFY(!system.IsSerialLine(pty.path, pty.device));
    if (!QFileInfo::exists(QStringLiteral("/sys/class/tty/ttyS0/device")))
        QSKIP("this machine has no ttyS0");
    const SerialLines::Line uart = SerialLines::Find(QStringLiteral("ttyS0"), refusal);
    QCOMPARE(uart.path, QStringLiteral("/dev/ttyS0"));
    QVERIFY(system.IsSerialLine(uart.path, uart.device));
}

QTEST_MAIN(TestSerialTransport)
#include "tst_serialtransport.moc"
