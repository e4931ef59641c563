// The 64-byte records byte for byte, the per-peer state's initial values and the path helpers.

#include "platformfakes.h"
#include "testpayload.h"
#include "testframework.h"
#include "testhooks.h"

#include "evk/evkcomms/clientsocket.h"
#include "evk/evkcomms/commonsocket.h"
#include "evk/evkcomms/controlrecords.h"
#include "evk/evkcomms/socketcontrol.h"
#include "evk/evkcommon/cblowfish.h"

#include <QCoreApplication>
#include <QtEndian>
#include <QtTest>

namespace {
QByteArray hex(const char* text)
{
    QByteArray bytes = QByteArray::fromHex(text);
    bytes.append(QByteArray(64 - bytes.size(), '\0'));
    return bytes;
}
}

class TestControlRecords : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void recordLayouts();
    void headerRoundTrip();
    void blockCount_data();
    void blockCount();
    void identRecord_data();
    void identRecord();
    void identKeyWithoutEnd();
    void referenceNumbers();
    void channelCounters();
    void nativePath_data();
    void nativePath();
    void splitPath_data();
    void splitPath();
    void transferName_data();
    void transferName();
    void socketStateNames();
    void encryptionControl();
    void payloadForm();
    void damagedPayloads_data();
    void damagedPayloads();
};

void TestControlRecords::initTestCase()
{
    TestFramework::init();
}

void TestControlRecords::recordLayouts()
{
    HeaderMessage header;
    header.theChannel = 1;
    header.theSequence = 0x22;
    header.theCounter = 0x65;
    header.theMessageType = 0x1801;
    header.theBlockIndex = 1;
    header.theBlockCount = 2;
    header.thePayloadSize = 0xFFFF;
    QCOMPARE(header.Encode(), hex("48 01 22 65 0118 01000000 02000000 ffff0000"));

    AckMessage ack;
    ack.theCounter = 0x65;
    ack.theBlockIndex = 0x01020304;
    ack.theChannel = 1;
    QCOMPARE(ack.Encode(), hex("41 65 04030201 01"));

    NotificationMessage notification;
    notification.theMain2 = true;
    notification.theCode = 'r';
    QCOMPARE(notification.Encode(), hex("4e 00 01 72"));
    QCOMPARE(ControlRecord::Blank(ControlRecord::kAbort), hex("42"));

    const AckMessage readBack = AckMessage::Decode(ack.Encode().constData());
    QCOMPARE(readBack.theBlockIndex, 0x01020304);
    QCOMPARE(int(readBack.theChannel), 1);
}

void TestControlRecords::headerRoundTrip()
{
    HeaderMessage header;
    header.theMessageType = 0xFFFF;
    header.theBlockIndex = -1;
    header.theBlockCount = 0x7FFFFFFF;
    header.thePayloadSize = -5;
    const HeaderMessage back = HeaderMessage::Decode(header.Encode().constData());
    QCOMPARE(int(back.theMessageType), 0xFFFF);
    QCOMPARE(back.theBlockIndex, -1);
    QCOMPARE(back.theBlockCount, 0x7FFFFFFF);
    QCOMPARE(back.thePayloadSize, -5);
}

void TestControlRecords::blockCount_data()
{
    QTest::addColumn<qint64>("length");
    QTest::addColumn<int>("blocks");
    QTest::newRow("one byte") << qint64(1) << 1;
    QTest::newRow("one full block") << qint64(65535) << 1;
    QTest::newRow("one byte more") << qint64(65536) << 2;
    QTest::newRow("two full blocks") << qint64(131070) << 2;
    QTest::newRow("5 MiB") << qint64(5 * 1024 * 1024) << 81;
}

void TestControlRecords::blockCount()
{
    QFETCH(qint64, length);
    QFETCH(int, blocks);
    QCOMPARE(HeaderMessage::BlockCount(length), blocks);
}

void TestControlRecords::identRecord_data()
{
    QTest::addColumn<bool>("server");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("field"); // the bytes of the key field up to its zero
    const QString sixty = QString(60, QLatin1Char('k'));
    QTest::newRow("client, short key") << false << "0123abcd" << QByteArray("0123abcd");
    QTest::newRow("server, short key") << true << "0123abcd" << QByteArray("0123abcd");
    QTest::newRow("60 characters: the first 40") << false << sixty << QByteArray(40, 'k');
    // 39 ASCII characters and a two-byte character: the character does not fit the 40 bytes.
    QTest::newRow("a character that does not fit")
        << false << QString(39, QLatin1Char('a')) + QString::fromUtf8("é") << QByteArray(39, 'a');
}

void TestControlRecords::identRecord()
{
    QFETCH(bool, server);
    QFETCH(QString, key);
    QFETCH(QByteArray, field);
    FakeMachineId machine;
    machine.id = key;
    ScopedPlatformFake<MachineId> fake(&machine);
    TestHooks::useExtendedComputerKey = true;

    const IdentMessage ident(server, 0x0203);
    const QByteArray record = ident.Encode();
    QCOMPARE(record.size(), 64);
    QCOMPARE(record[0], 'I');
    QCOMPARE(int(record[1]), 2);
    const qint64 pid = qFromLittleEndian<qint64>(reinterpret_cast<const uchar*>(record.constData() + 2));
    QCOMPARE(pid, QCoreApplication::applicationPid() + (server ? 1 : 0));
    QCOMPARE(record.mid(10, 2), QByteArray::fromHex("0302"));
    QCOMPARE(record.mid(12, field.size()), field);
    QCOMPARE(record.mid(12 + field.size()), QByteArray(52 - field.size(), '\0'));

    const IdentMessage read = IdentMessage::Decode(record.constData());
    QCOMPARE(read.Node(), EVKNODE(pid, QString::fromLatin1(field)));
    QCOMPARE(int(read.theSocketControlRef()), 0x0203);
}

void TestControlRecords::identKeyWithoutEnd()
{
    QByteArray record = ControlRecord::Blank(ControlRecord::kIdent);
    record.replace(12, 52, QByteArray(52, 'x'));
    QCOMPARE(IdentMessage::Decode(record.constData()).Node().second, QString("??"));
}

void TestControlRecords::referenceNumbers()
{
    const quint16 server = SocketControl::theNextRefServer;
    const quint16 client = SocketControl::theNextRefClient;
    const SocketControl serverControl(true);
    const SocketControl clientControl(false);
    QCOMPARE(serverControl.theOwnRef, server);
    QCOMPARE(SocketControl::theNextRefServer, quint16(server + 1));
    QCOMPARE(clientControl.theOwnRef, client);
    QCOMPARE(SocketControl::theNextRefClient, client);
}

void TestControlRecords::channelCounters()
{
    SocketControl control(false);
    QCOMPARE(int(control.theChannelC.theMessageCounter), 0);
    QCOMPARE(int(control.theChannelS.theMessageCounter), 100);
    QCOMPARE(&control.OwnChannel(), &control.theChannelC);
    QCOMPARE(control.theExpectingBytes, 64);
    QCOMPARE(control.theNotificationCode, ' ');
    // 256 messages bring a channel's counter back where it started.
    quint8 counter = control.theChannelC.theMessageCounter;
    for (int i = 0; i < 256; ++i)
        ++counter;
    QCOMPARE(int(counter), 0);
}

void TestControlRecords::nativePath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("native");
    QTest::newRow("backslash and a double slash") << "a\\b//c" << "a/b/c";
    QTest::newRow("three slashes: one pass") << "a///b" << "a//b";
    QTest::newRow("nothing to change") << "/var/tmp/x" << "/var/tmp/x";
}

void TestControlRecords::nativePath()
{
    QFETCH(QString, path);
    QFETCH(QString, native);
    QCOMPARE(NativePath(path), native);
}

void TestControlRecords::splitPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::newRow("trailing separator dropped") << "a/b/" << "a/" << "b";
    QTest::newRow("no separator") << "c" << "" << "c";
    QTest::newRow("backslash") << "x\\y" << "x\\" << "y";
    QTest::newRow("slash") << "x/y" << "x/" << "y";
    QTest::newRow("hash kept") << "dir/report.txt#2" << "dir/" << "report.txt#2";
}

void TestControlRecords::splitPath()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QString gotFolder;
    QString gotName;
    SplitPath(path, gotFolder, gotName);
    QCOMPARE(gotFolder, folder);
    QCOMPARE(gotName, name);
}

void TestControlRecords::transferName_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("name");
    QTest::newRow("cut at the hash") << "dir/report.txt#2" << "report.txt";
    QTest::newRow("only the last hash") << "dir/a#b#3" << "a#b";
    QTest::newRow("a hash in the folder only") << "a#1/b" << "b";
    QTest::newRow("no hash") << "c:\\x\\y.ini" << "y.ini";
}

void TestControlRecords::transferName()
{
    QFETCH(QString, target);
    QFETCH(QString, name);
    QCOMPARE(TransferName(target), name);
}

void TestControlRecords::socketStateNames()
{
    QCOMPARE(FormatSocketState(QAbstractSocket::UnconnectedState), QString("UnconnectedState"));
    QCOMPARE(FormatSocketState(QAbstractSocket::ConnectedState), QString("ConnectedState"));
    QCOMPARE(FormatSocketState(QAbstractSocket::ClosingState), QString("ClosingState"));
    QCOMPARE(FormatSocketState(QAbstractSocket::SocketState(9)), QString("???"));
}

void TestControlRecords::encryptionControl()
{
    // The value is Base64 of the password's 16-byte block pair encrypted with the key.
    const QString key = QStringLiteral("Kw)82#");
    auto encode = [&](const QByteArray& password) {
        QByteArray block(16, '\0');
        block.replace(0, password.size(), password);
        const QByteArray keyBytes = key.toLatin1();
        const CBlowFish cipher(reinterpret_cast<const unsigned char*>(keyBytes.constData()), size_t(keyBytes.size()));
        cipher.Encrypt(reinterpret_cast<unsigned char*>(block.data()), 16, CBlowFish::ECB);
        return QString::fromLatin1(block.toBase64());
    };
    QCOMPARE(ClientSocket::DecodeEncryptionControl(encode("secret"), key), QString("secret"));
    QCOMPARE(ClientSocket::DecodeEncryptionControl(encode("0123456789abcdef"), key), QString("0123456789abcdef"));
    QCOMPARE(ClientSocket::DecodeEncryptionControl(QString(), key), QString());
    // Decoded bytes beyond the first 16 play no part.
    const QByteArray longer = QByteArray::fromBase64(encode("secret").toLatin1()) + QByteArray("trailing bytes");
    QCOMPARE(ClientSocket::DecodeEncryptionControl(QString::fromLatin1(longer.toBase64()), key), QString("secret"));
}

void TestControlRecords::payloadForm()
{
    // Every peer reads payloads as Qt's compressed form: the bytes must be qCompress's own.
    for (const QByteArray& wire : {QByteArray("\x01\x00\x05\x00\x00\x00mode=", 11), TestPayload::random(100000, 3).toLatin1(),
                                   TestPayload::repeated(300000).toLatin1()}) {
        const QByteArray payload = CommonSocket::CompressPayload(wire);
        QCOMPARE(payload, qCompress(wire, -1));
        QByteArray back;
        QVERIFY(CommonSocket::UncompressPayload(payload, back));
        QCOMPARE(back, wire);
    }
}

void TestControlRecords::damagedPayloads_data()
{
    QTest::addColumn<QByteArray>("payload");
    const QByteArray good = qCompress(TestPayload::repeated(10000).toLatin1(), -1);
    QByteArray longer = good;
    longer[3] = char(uchar(longer[3]) + 1);
    QByteArray shorter = good;
    shorter[3] = char(uchar(shorter[3]) - 1);
    QByteArray huge = good.left(64);
    qToBigEndian(quint32(100 * 1024 * 1024), reinterpret_cast<uchar*>(huge.data()));
    QTest::newRow("too short for its length field") << QByteArray("\x00\x01", 2);
    QTest::newRow("stream cut short") << good.left(good.size() - 10);
    QTest::newRow("claims a byte more than it holds") << longer;
    QTest::newRow("claims a byte less than it holds") << shorter;
    QTest::newRow("claims more than deflate can shrink") << huge;
    QTest::newRow("not a zlib stream") << QByteArray("\x00\x00\x00\x10garbage!", 12);
}

void TestControlRecords::damagedPayloads()
{
    QFETCH(QByteArray, payload);
    QByteArray wire;
    QVERIFY(!CommonSocket::UncompressPayload(payload, wire));
}

QTEST_GUILESS_MAIN(TestControlRecords)
#include "tst_controlrecords.moc"
